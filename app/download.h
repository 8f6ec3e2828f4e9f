#pragma once
// Downloading every image of a gallery into numbered files.

#include "app/gallery_ui.h"

namespace tavelloq {

// Handler of "爬图下载": loads the gallery, makes the folders and starts the download task.
void StartDownload(const GalleryUi& ui);

// Background task: walks the page list and saves each page's image, one per second.
void DownloadWorker(const GalleryUi& ui);

}  // namespace tavelloq
