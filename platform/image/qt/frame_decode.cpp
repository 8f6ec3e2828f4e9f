#include "platform/image/frame_decode.h"

#include <QIODevice>
#include <QImage>
#include <QImageIOHandler>
#include <QImageReader>
#include <QSize>
#include <algorithm>
#include <cstring>
#include <limits>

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

}  // namespace

// Qt's reader reads the whole first frame, and never needed bytes beyond the
// last one. Its allocation limit is set to what a frame of `maxPixels` needs.
FrameDecode DecodeFirstFrame(const Bytes& bytes, std::uint64_t maxPixels) {
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return {};
    }
    EndWatchingDevice device(bytes);
    device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    constexpr std::uint64_t WidestPixelBytes = 8, Mebibyte = 1024 * 1024;
    reader.setAllocationLimit(static_cast<int>(maxPixels * WidestPixelBytes / Mebibyte));
    if (!reader.canRead()) {
        return {};
    }
    if (reader.supportsOption(QImageIOHandler::Size)) {
        const QSize size = reader.size();
        if (!size.isValid() || size.isEmpty()) {
            return {};
        }
        const PixelSize frame{static_cast<std::uint32_t>(size.width()),
                              static_cast<std::uint32_t>(size.height())};
        if (frame.Pixels() > maxPixels) {
            return {.outcome = FrameOutcome::TooLarge, .size = frame};
        }
    }
    // Telling the format may look past the end of a small file; only the decoding counts.
    device.forgetReadsPastEnd();
    const QImage image = reader.read();
    if (image.isNull() || device.readPastEnd()) {
        return {};
    }
    return {.outcome = FrameOutcome::Decoded};
}

}  // namespace tavelloq::platform::image
