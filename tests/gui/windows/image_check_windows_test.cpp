// The image check over the Windows Imaging Component: images the system's
// decoders take, and what a server may send instead.

#include <objbase.h>
#include <wincodec.h>
#include <windows.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/image_check.h"
#include "tests/gui/sample_images.h"
#include "tests/support/form_driver.h"

namespace tavelloq::platform::gui {
namespace {

using Microsoft::WRL::ComPtr;

// 64 x 48 pixels of noise in the system's encoder of `container`, so that the
// pixel data is most of the file and a cut lands inside it.
Bytes NoiseEncoded(REFGUID container) {
    constexpr UINT Width = 64, Height = 48;
    // COM must already be initialised on the calling thread. Otherwise CoCreateInstance fails and
    // the caller gets empty bytes, as after the other failures checked here.
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IStream> stream;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    // The chain stops at its first failure, and its order is the one WIC demands: the encoder gets
    // its stream before it makes a frame, and the frame is initialised before it takes a size.
    // TRUE lets the stream free its memory block when it is released.
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&factory))) ||
        FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) ||
        FAILED(factory->CreateEncoder(container, nullptr, &encoder)) ||
        FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(&frame, nullptr)) || FAILED(frame->Initialize(nullptr)) ||
        FAILED(frame->SetSize(Width, Height))) {
        return {};
    }
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    frame->SetPixelFormat(&format);
    // Rows lie without padding: 64 * 3 = 192 bytes each, 192 * 48 = 9216 in all. WritePixels below
    // gets the same row length and total.
    std::string pixels(Width * 3 * Height, '\0');
    unsigned seed = 17;
    for (char& byte : pixels) {
        // The fixed seed gives the same pixels on every run, and unsigned overflow simply wraps.
        // The byte is taken from bits 16 to 23, because the low bits of such a generator repeat
        // after a few steps.
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<char>(seed >> 16);
    }
    // The frame is committed before the encoder; only after both is the file in the stream
    // complete.
    if (FAILED(frame->WritePixels(Height, Width * 3, static_cast<UINT>(pixels.size()),
                                  reinterpret_cast<BYTE*>(pixels.data()))) ||
        FAILED(frame->Commit()) || FAILED(encoder->Commit())) {
        return {};
    }
    HGLOBAL memory = nullptr;
    STATSTG stat{};
    // The length comes from the stream, as the memory block behind it may be larger than the file
    // written to it.
    if (FAILED(GetHGlobalFromStream(stream.Get(), &memory)) ||
        FAILED(stream->Stat(&stat, STATFLAG_NONAME))) {
        return {};
    }
    // The block still belongs to the stream, so the bytes are copied while it is locked and before
    // `stream` goes out of scope.
    const void* data = GlobalLock(memory);
    Bytes bytes(static_cast<const char*>(data), static_cast<size_t>(stat.cbSize.QuadPart));
    GlobalUnlock(memory);
    return bytes;
}

TEST(WicImageCheck, ImagesOfTheSystemsDecodersAreImages) {
    const Bytes jpeg = test::MakeJpeg(12, 8, {.red = 200, .green = 40, .blue = 90});
    ASSERT_FALSE(jpeg.empty());
    EXPECT_TRUE(LooksLikeImage(jpeg));
    EXPECT_TRUE(LooksLikeImage(test::SmallGif));
}

TEST(WicImageCheck, WhatLooksLikeAnImageOnlyAtItsStartIsNone) {
    const Bytes jpeg = test::MakeJpeg(12, 8, {.red = 200, .green = 40, .blue = 90});
    for (const test::Impostor& impostor : test::ImpostorsOfEveryDecoder(jpeg)) {
        EXPECT_FALSE(LooksLikeImage(impostor.bytes)) << impostor.what;
    }
}

// Wine's decoders have no WebP; the system's own decoders are asked for the rest.
TEST(WicImageCheck, RefusesAnImageCutOffAfterItsHeader) {
    std::vector<test::CheckCase> cases = test::WholeAndCutOff("gif", test::MakeGif(64, 48));
    const struct {
        const char* format;
        GUID container;
    } formats[] = {{"jpeg", GUID_ContainerFormatJpeg},
                   {"png", GUID_ContainerFormatPng},
                   {"bmp", GUID_ContainerFormatBmp},
                   {"tiff", GUID_ContainerFormatTiff}};
    for (const auto& format : formats) {
        const Bytes whole = NoiseEncoded(format.container);
        // NoiseEncoded reports failure only as empty bytes, so the test stops here instead of
        // cutting up nothing.
        ASSERT_FALSE(whole.empty()) << format.format;
        for (test::CheckCase& c : test::WholeAndCutOff(format.format, whole)) {
            cases.push_back(std::move(c));
        }
    }
    for (const test::CheckCase& c : cases) {
        EXPECT_EQ(LooksLikeImage(c.bytes), c.image) << c.what << ", " << c.bytes.size() << " bytes";
    }
}

}  // namespace
}  // namespace tavelloq::platform::gui
