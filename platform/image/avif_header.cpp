#include "platform/image/avif_header.h"

#include <cstddef>
#include <cstdint>

namespace tavelloq::platform::image {
namespace {

std::uint32_t BigEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

}  // namespace

// An AVIF file (ISO base media file format); a box size of 0 or 1 means "to the
// end" or "64-bit size follows".
bool IsAvifHeader(std::string_view bytes) {
    constexpr std::size_t BoxHeaderBytes = 8;
    if (bytes.size() < 2 * BoxHeaderBytes + 8 || bytes.substr(4, 4) != "ftyp") {
        return false;
    }
    const std::uint32_t typeBoxSize = BigEndian32(bytes, 0);
    // Major brand and minor version, then whole four-byte compatible brands.
    if (typeBoxSize < BoxHeaderBytes + 8 || typeBoxSize % 4 != 0 ||
        typeBoxSize > bytes.size() - BoxHeaderBytes) {
        return false;
    }
    bool avifBrand = false;
    for (std::size_t at = BoxHeaderBytes; at < typeBoxSize; at += 4) {
        if (at == BoxHeaderBytes + 4) {
            continue;  // the minor version
        }
        const std::string_view brand = bytes.substr(at, 4);
        avifBrand = avifBrand || brand == "avif" || brand == "avis";
    }
    const std::uint32_t nextBoxSize = BigEndian32(bytes, typeBoxSize);
    const std::string_view nextBoxType = bytes.substr(typeBoxSize + 4, 4);
    return avifBrand && (nextBoxSize <= 1 || nextBoxSize >= BoxHeaderBytes) &&
           (nextBoxType == "meta" || nextBoxType == "moov");
}

}  // namespace tavelloq::platform::image
