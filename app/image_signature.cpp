/*
 * Compares the leading bytes with fixed signatures; input shorter than a signature simply does not
 * match it.
 */
#include "app/image_signature.h"

namespace tavelloq {

bool HasImageSignature(std::string_view bytes) {
    using namespace std::string_view_literals;
    // Bytes 4 to 7 may hold anything. The size test comes first because substr(8, 4) throws on
    // fewer than 8 bytes.
    const bool webp =
        bytes.size() >= 12 && bytes.starts_with("RIFF"sv) && bytes.substr(8, 4) == "WEBP"sv;
    return bytes.starts_with("\xFF\xD8\xFF"sv) || bytes.starts_with("\x89PNG\r\n\x1A\n"sv) ||
           bytes.starts_with("GIF87a"sv) || bytes.starts_with("GIF89a"sv) || webp ||
           bytes.starts_with("BM"sv);
}

}  // namespace tavelloq
