#pragma once
// Previewing the image of the selected page, and walking to the next page.

#include <string_view>

#include "app/gallery_ui.h"

namespace tavelloq {

// How often a preview asks for the image again while the picture stays empty.
inline constexpr int ImageRetries = 20;

// Background task: shows the selected row's image and puts the page title in the caption.
void PreviewWorker(const GalleryUi& ui);

// The image address cut out of a gallery page (uses the current gallery title):
// the first image of the image host whose alt text begins with the title's first
// 8 bytes.
Text ImageUrlOfPage(const GalleryUi& ui, std::string_view page);

// Handler of a left click in the page list: starts a preview task.
void OnPageListClicked(const GalleryUi& ui);

// Handler of a left button press on the picture: selects the next row and previews it.
void ShowNextImage(const GalleryUi& ui);

}  // namespace tavelloq
