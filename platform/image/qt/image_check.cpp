#include "platform/image/image_check.h"

#include <QIODevice>
#include <QImage>
#include <QImageIOHandler>
#include <QImageReader>
#include <QSize>
#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/image/avif_header.h"
#include "platform/image/image_end.h"

namespace tavelloq::platform::image {
namespace {

// The bytes as a read-only device that notes a read at their end. Qt's readers
// of streamed formats (JPEG, GIF, ...) end a cut-off image with what they got and
// report success; that they asked for more than there was tells it, also for the
// formats the end check (image_end.h) does not know. Opened unbuffered, so that
// every read of the reader arrives here as it was made.
class EndWatchingDevice : public QIODevice {
  public:
    explicit EndWatchingDevice(const Bytes& bytes) : bytes_(bytes) {}

    bool isSequential() const override { return false; }
    qint64 size() const override { return static_cast<qint64>(bytes_.size()); }
    bool readPastEnd() const { return readPastEnd_; }
    void forgetReadsPastEnd() { readPastEnd_ = false; }

  protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 at = pos();
        const qint64 left = size() - at;
        if (left <= 0) {
            readPastEnd_ = readPastEnd_ || maxSize > 0;
            return 0;
        }
        const qint64 count = std::min(maxSize, left);
        std::memcpy(data, bytes_.data() + at, static_cast<size_t>(count));
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    const Bytes& bytes_;
    bool readPastEnd_ = false;
};

// The image library reads the whole first frame, and never needed bytes beyond
// the last one. An image too large to decode safely is judged by its header.
bool ImageLibraryReadsWholeImage(const Bytes& bytes) {
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return false;
    }
    EndWatchingDevice device(bytes);
    device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) {
        return false;
    }
    if (reader.supportsOption(QImageIOHandler::Size)) {
        const QSize size = reader.size();
        if (!size.isValid() || size.isEmpty()) {
            return false;
        }
        if (static_cast<std::uint64_t>(size.width()) * static_cast<std::uint64_t>(size.height()) >
            MaxCheckedPixels) {
            return true;
        }
    }
    // Telling the format may look past the end of a small file; only the decoding counts.
    device.forgetReadsPastEnd();
    const QImage image = reader.read();
    return !image.isNull() && !device.readPastEnd();
}

}  // namespace

bool LooksLikeImage(const Bytes& bytes) {
    if (bytes.empty()) {
        return false;
    }
    if (IsAvifHeader(bytes)) {
        return true;
    }
    return !EndsBeforeItsImage(bytes) && ImageLibraryReadsWholeImage(bytes);
}

}  // namespace tavelloq::platform::image
