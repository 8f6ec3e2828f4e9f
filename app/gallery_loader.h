#pragma once
// Loading a gallery: from what the user typed to the list of the gallery's pages.

#include <string_view>

#include "app/gallery_ui.h"
#include "gallery/gallery_load.h"  // MaxGalleryRows

namespace tavelloq {

// Handler of "访问预览": reads the address box, requests the gallery's first page,
// records the title, refills the page list, selects row 0 and starts a preview.
void LoadGallery(const GalleryUi& ui);

}  // namespace tavelloq
