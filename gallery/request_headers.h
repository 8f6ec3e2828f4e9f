#pragma once
// The header blocks that go with every gallery request. They name the page host,
// which is a setting of the program, so they are built from it; each call returns
// a fresh block, since the request routines complete their header argument in place.

#include <string_view>

#include "platform/text_types.h"

namespace tavelloq {

// Sent with every page request. The site expects it exactly so: plus signs after
// the colons and inside the values, and the referrer of gallery 7284.
Text PageRequestHeaders(std::string_view galleryPageBase);

// Sent with every image request.
Text ImageRequestHeaders(std::string_view galleryPageBase);

}  // namespace tavelloq
