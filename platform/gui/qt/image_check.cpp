#include "platform/gui/image_check.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageIOHandler>
#include <QImageReader>
#include <QSize>
#include <cstdint>
#include <limits>
#include <string_view>

#include "platform/gui/avif_header.h"

namespace tavelloq::platform::gui {
namespace {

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
