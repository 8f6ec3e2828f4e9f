#pragma once
// Where a gallery's images go and how they are written: the site folder
// "Murevo" in an output folder, one folder per gallery title, one file per page,
// written whole and only when it holds an image.

#include <optional>
#include <string>
#include <string_view>

#include "platform/text_types.h"

namespace tavelloq {

// `outputFolder` + "Murevo" (a file-system path, UTF-8).
std::string SiteFolderIn(std::string_view outputFolder);

// The folder of the gallery `title` (program text) in the site folder of
// `outputFolder`: the title made one safe folder name (SafeFolderName); the site
// folder itself for the empty title.
std::string GalleryFolderIn(std::string_view outputFolder, std::string_view title);

// The name extension of the image type that `bytes` begin with: "jpg", "png",
// "gif", "webp", "bmp", "avif", "tif" or "ico"; "jpg" for any other image.
std::string_view ImageFileExtension(std::string_view bytes);

// "N.EXT" for page `number`.
std::string PageFileName(int number, std::string_view extension);

// The file of page `number` in `folder` under any of the image extensions that
// holds an image (a "N.jpg" of the window program counts, whatever its bytes);
// nothing when there is none.
std::optional<std::string> ExistingPageImage(const std::string& folder, int number);

// Writes `image` as the whole file `path` when it is an image (an empty answer,
// an error page or text that begins like an image never replaces a good file).
enum class SaveOutcome { Saved, NotAnImage, WriteFailed };
SaveOutcome SaveImageFile(const std::string& path, const Bytes& image);

}  // namespace tavelloq
