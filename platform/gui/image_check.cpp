#include "platform/gui/image_check.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageIOHandler>
#include <QImageReader>
#include <QSize>
#include <cstdint>
#include <limits>
#include <string_view>

namespace tavelloq::platform::gui {
namespace {

std::uint32_t BigEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

// An AVIF file (ISO base media file format): a whole "ftyp" box that names the
// brand "avif" (still image) or "avis" (sequence), followed by the box that holds
// the image's description ("meta", or "moov" for a sequence; a box size of 0
// or 1 means "to the end" or "64-bit size follows"). Qt 6 on this
// system has no AVIF reader, so the header is checked here, box by box.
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

// Asks the image library: a reader that recognises the format (its own test of the
// first bytes, which for some formats is only two bytes long) and can then read
// the header up to the image's size.
bool ImageLibraryReadsHeader(const Bytes& bytes) {
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return false;
    }
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) {
        return false;
    }
    if (reader.supportsOption(QImageIOHandler::Size)) {
        const QSize size = reader.size();
        return size.isValid() && !size.isEmpty();
    }
    // A reader that cannot tell the size from the header: decoding is the only test.
    return !reader.read().isNull();
}

}  // namespace

bool LooksLikeImage(const Bytes& bytes) {
    if (bytes.empty()) {
        return false;
    }
    return IsAvifHeader(bytes) || ImageLibraryReadsHeader(bytes);
}

}  // namespace tavelloq::platform::gui
