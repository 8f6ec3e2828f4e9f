// The gallery path on what the site and the user hand in: the code of an
// input, the title and image count of a page, the image address rule, the
// folder name made from the title, the end check of a JPEG or BMP body and the
// image check of a downloaded body.

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "fuzz/fuzz_check.h"
#include "gallery/gallery_page.h"
#include "gallery/safe_folder_name.h"
#include "platform/files.h"
#include "platform/image/image_check.h"
#include "platform/image/image_end.h"
#include "text/text_ops.h"

using namespace tavelloq;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string pageBase = "http://127.0.0.1:18186";
    const std::string imageBase = "http://127.0.0.1:18187";
    const std::string typed = input.ConsumeRandomLengthString(512);
    const std::string page = input.ConsumeRemainingBytesAsString();

    const Text code = GalleryCodeOfInput(pageBase, typed);
    if (!Contains(typed, pageBase + "/item/", {.ignoreCase = true})) {
        FUZZ_CHECK(code.empty() == !IsAllDigits(typed));
        FUZZ_CHECK(code.empty() || code == typed);
    } else {
        FUZZ_CHECK(code.size() < typed.size());
    }

    const Text title = GalleryTitleOfPage(page);
    FUZZ_CHECK(title.size() <= page.size());
    (void)ImageCountOfPage(page);
    const Text imageUrl = ImageUrlOfPage(imageBase, title, page);
    FUZZ_CHECK(imageUrl.starts_with(imageBase + "/"));
    FUZZ_CHECK(imageUrl.size() <= imageBase.size() + 1 + page.size());

    // The folder is one name inside the site folder, whatever the title holds.
    const std::string folder = SafeFolderName(platform::FileSystemName(title));
    FUZZ_CHECK(folder.size() <= MaxFolderNameBytes);
    FUZZ_CHECK(folder.find_first_of(std::string("/\\\0", 3)) == std::string::npos);
    FUZZ_CHECK(folder != "." && folder != "..");
    FUZZ_CHECK(folder.empty() == platform::FileSystemName(title).empty());
    for (const char byte : folder) {
        FUZZ_CHECK(static_cast<unsigned char>(byte) >= 0x20);
    }

    // Bytes that reach their image's end still do with more bytes after them.
    if (!platform::image::EndsBeforeItsImage(page)) {
        FUZZ_CHECK(!platform::image::EndsBeforeItsImage(page + "\xFF\xD9 more"));
    }

    if (platform::image::LooksLikeImage(page)) {
        FUZZ_CHECK(!page.empty());
    }
    return 0;
}
