#pragma once
// Images and impostors for the image check of either toolkit: what a server
// may send instead of an image, whatever decodes it.

#include <string>
#include <utility>
#include <vector>

#include "platform/text_types.h"

namespace tavelloq::platform::gui::test {

using namespace std::string_literals;

// 1x1 GIF89a, transparent.
inline const Bytes SmallGif =
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF\x21\xF9\x04\x01\x00\x00\x00\x00"
    "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B"s;

struct Impostor {
    const char* what;
    Bytes bytes;
};

// Bytes that start like an image, or are something else altogether; `jpeg` is
// a real JPEG to cut and shift.
inline std::vector<Impostor> ImpostorsOfEveryDecoder(const Bytes& jpeg) {
    return {
        {"empty", ""},
        {"text starting like a BMP", "BMW owners' club: meeting on Friday\n"},
        {"BMP signature only", "BM"},
        {"JPEG start only", "\xFF\xD8"s},
        {"JPEG start, then text", "\xFF\xD8\xFF\xE0 this is no image at all, only words"s},
        {"JPEG cut inside its header", jpeg.substr(0, 20)},
        {"GIF signature only", "GIF8"},
        {"GIF signature and version only", "GIF89a"},
        {"cut-short GIF", "GIF89"},
        {"WebP container without its image", "RIFF\x24\x00\x00\x00WEBPVP8 "s},
        {"RIFF sound", "RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00"s},
        {"MP4 video",
         "\x00\x00\x00\x18"
         "ftypmp42\x00\x00\x00\x00mp42isom\x00\x00\x00\x08moov"s},
        {"HTML error page", "<html><body><h1>404 Not Found</h1></body></html>"},
        {"JSON", "{\"error\": \"rate limited\"}"},
        {"an image one byte late", "\x00"s + jpeg},
    };
}

}  // namespace tavelloq::platform::gui::test
