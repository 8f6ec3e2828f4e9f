// The tests' images from the system's WIC encoders.

#include "tests/support/image_samples.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <objbase.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <map>
#include <string>

namespace tavelloq::test_support {
namespace {

using Microsoft::WRL::ComPtr;

// COM for one encoding, on whatever thread the test runs (the window tests'
// thread has it already; a test without a window has not).
class ComScope {
  public:
    // CoInitializeEx also succeeds, with S_FALSE, on a thread already in a single-threaded
    // apartment, and that call needs its own CoUninitialize. It fails on a thread in the
    // multithreaded apartment; the flag is then false and the destructor leaves the thread's COM
    // count alone.
    ComScope() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComScope() {
        if (initialised_) {
            CoUninitialize();
        }
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

  private:
    bool initialised_;
};

// `pixels` (24-bit BGR rows, top-down) in the system's encoder of `container`;
// empty when it fails.
Bytes Encoded(REFGUID container, int width, int height, std::string pixels) {
    // Declared first so that it is destroyed last: the pointers below release their objects before
    // CoUninitialize runs, on the early returns too.
    ComScope com;
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IStream> stream;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    // Each step uses what an earlier one produced, and the chain stops at the first failure, so no
    // null pointer is called through. TRUE hands the memory block to the stream, which frees it on
    // its last release.
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&factory))) ||
        FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) ||
        FAILED(factory->CreateEncoder(container, nullptr, &encoder)) ||
        FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(&frame, nullptr)) || FAILED(frame->Initialize(nullptr)) ||
        FAILED(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height)))) {
        return {};
    }
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    frame->SetPixelFormat(&format);
    // Rows are packed without padding: a width of 5 gives 15 bytes, not the 16 of a BMP file's
    // row.
    const UINT stride = static_cast<UINT>(width) * 3;
    if (FAILED(frame->WritePixels(static_cast<UINT>(height), stride,
                                  static_cast<UINT>(pixels.size()),
                                  reinterpret_cast<BYTE*>(pixels.data()))) ||
        FAILED(frame->Commit()) || FAILED(encoder->Commit())) {
        return {};
    }
    HGLOBAL memory = nullptr;
    GetHGlobalFromStream(stream.Get(), &memory);
    // The length comes from the stream, as the memory block behind it can be larger than what was
    // written.
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    const void* data = GlobalLock(memory);
    Bytes bytes(static_cast<const char*>(data), static_cast<size_t>(stat.cbSize.QuadPart));
    GlobalUnlock(memory);
    return bytes;
}

}  // namespace

Bytes MakeJpeg(int width, int height, Rgb colour) {
    std::string pixels(static_cast<size_t>(width) * 3 * static_cast<size_t>(height), '\0');
    // Written as a sum because `size() - 2` would wrap round for an image without pixels.
    for (size_t i = 0; i + 2 < pixels.size(); i += 3) {
        pixels[i] = static_cast<char>(colour.blue);
        pixels[i + 1] = static_cast<char>(colour.green);
        pixels[i + 2] = static_cast<char>(colour.red);
    }
    const Bytes jpeg = Encoded(GUID_ContainerFormatJpeg, width, height, pixels);
    if (jpeg.empty()) {
        ADD_FAILURE() << "no JPEG encoder";
    }
    return jpeg;
}

Bytes MakeNoiseImage(const char* format, int width, int height) {
    const std::map<std::string, GUID> containers = {{"jpeg", GUID_ContainerFormatJpeg},
                                                    {"png", GUID_ContainerFormatPng},
                                                    {"bmp", GUID_ContainerFormatBmp},
                                                    {"tiff", GUID_ContainerFormatTiff}};
    const auto container = containers.find(format);
    if (container == containers.end()) {
        return {};
    }
    std::string pixels(static_cast<size_t>(width) * 3 * static_cast<size_t>(height), '\0');
    unsigned seed = 17;
    for (char& byte : pixels) {
        // The fixed seed gives the same bytes on every call of one size. The low bits of such a
        // generator repeat quickly, so the byte is taken from bit 16 up: the first seed is
        // 1579902326, which gives 43.
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<char>(seed >> 16);
    }
    return Encoded(container->second, width, height, pixels);
}

}  // namespace tavelloq::test_support
