#include "text/base64.h"

namespace tavelloq {

Text Base64Encode(std::string_view data) {
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    Text out;
    out.reserve((data.size() + 2) / 3 * 4);
    auto byteAt = [&](size_t i) -> unsigned {
        return i < data.size() ? static_cast<unsigned char>(data[i]) : 0u;
    };
    for (size_t i = 0; i < data.size(); i += 3) {
        const unsigned group = byteAt(i) << 16 | byteAt(i + 1) << 8 | byteAt(i + 2);
        out += alphabet[group >> 18 & 63];
        out += alphabet[group >> 12 & 63];
        out += i + 1 < data.size() ? alphabet[group >> 6 & 63] : '=';
        out += i + 2 < data.size() ? alphabet[group & 63] : '=';
    }
    return out;
}

}  // namespace tavelloq
