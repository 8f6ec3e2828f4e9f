// The image check's decoding on Windows: the Windows Imaging Component decodes
// the first frame's pixels. Under Wine its decoders refuse every cut-off file of
// the formats tested here; Windows does not document what its own decoders make
// of missing data, so the end check (image_end.h) holds here as on Linux.

#include "platform/image/frame_decode.h"

#include <algorithm>
#include <vector>

#include "platform/image/wic/wic_image.h"

namespace tavelloq::platform::image {

FrameDecode DecodeFirstFrame(const Bytes& bytes, std::uint64_t maxPixels) {
    wic::ComScope com;
    wic::Frame frame;
    const FrameDecode found = wic::FirstFrame(bytes, maxPixels, &frame);
    if (found.outcome != FrameOutcome::Decoded) {
        return found;
    }
    // Some decoders read the pixels only when they are asked for them (the BMP
    // decoder here, for one): a tile of at most a mebibyte at a time, rows of
    // tiles from the top, so that the check needs little memory of its own
    // whatever the image's size.
    Microsoft::WRL::ComPtr<IWICFormatConverter> converter;
    if (FAILED(frame.factory->CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(frame.frame.Get(), GUID_WICPixelFormat32bppPBGRA,
                                     WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom))) {
        return {};
    }
    constexpr UINT TileBytes = 1024 * 1024, PixelBytes = 4;
    const UINT tileWidth = std::min(frame.width, TileBytes / PixelBytes);
    const UINT stride = tileWidth * PixelBytes;
    const UINT tileRows = std::max<UINT>(1, TileBytes / stride);
    std::vector<BYTE> tile(static_cast<size_t>(stride) * tileRows);
    for (UINT top = 0; top < frame.height; top += tileRows) {
        const UINT rows = std::min(tileRows, frame.height - top);
        for (UINT left = 0; left < frame.width; left += tileWidth) {
            const UINT columns = std::min(tileWidth, frame.width - left);
            const WICRect rect{static_cast<INT>(left), static_cast<INT>(top),
                               static_cast<INT>(columns), static_cast<INT>(rows)};
            if (FAILED(converter->CopyPixels(&rect, stride, stride * rows, tile.data()))) {
                return {};
            }
        }
    }
    return found;
}

}  // namespace tavelloq::platform::image
