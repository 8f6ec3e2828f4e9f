#pragma once
// Downloading every image of a gallery into numbered files.

#include <string>

#include "app/gallery_ui.h"

namespace tavelloq {

// The pause after each row of a download, so that the site gets at most one
// page and one image request a second.
inline constexpr int DownloadPauseMs = 1000;

// Handler of "爬图下载": loads the gallery, makes the folders and starts the download task.
void StartDownload(const GalleryUi& ui);

// Background task: walks the page list and saves each page's image, one per second.
void DownloadWorker(const GalleryUi& ui);

// The folder "Murevo" in the program folder; every download stays inside it.
std::string SiteFolder(const GalleryUi& ui);

// The folder of the current gallery title inside the site folder (the site
// folder itself for the empty title). The title, which comes from the site, is
// made one safe folder name first.
std::string DownloadFolder(const GalleryUi& ui);

}  // namespace tavelloq
