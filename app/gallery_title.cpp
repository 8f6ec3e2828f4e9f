/*
 * Creates the shared title on the heap; no destructor runs at exit.
 */
#include "app/gallery_title.h"

namespace tavelloq {

SharedTitle& GalleryTitle = *new SharedTitle;

}  // namespace tavelloq
