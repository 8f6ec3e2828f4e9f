#include <cstdint>

#include "bench/bench.h"

namespace tavelloq::bench {

std::string MixedGbkText(std::size_t utf8Bytes) {
    // Runs of ASCII (words, markup, line breaks) between runs of Chinese characters, as on
    // a gallery page; every character exists in code page 936 and in every GBK table.
    static constexpr char Ascii[] = "abcdefghijklmnopqrstuvwxyz <>/=\"0123456789.:\n";
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    std::string gbk;
    gbk.reserve(utf8Bytes * 2 / 3 + 64);
    std::size_t utf8 = 0;
    while (utf8 < utf8Bytes) {
        for (std::uint64_t n = 1 + next() % 24; n > 0 && utf8 < utf8Bytes; --n, ++utf8) {
            gbk += Ascii[next() % (sizeof Ascii - 1)];
        }
        for (std::uint64_t n = 1 + next() % 12; n > 0 && utf8 + 3 <= utf8Bytes; --n, utf8 += 3) {
            const std::uint64_t r = next();
            const auto lead = static_cast<unsigned char>(0xB0 + r % 39);  // B0..D6
            const auto trail = static_cast<unsigned char>(0xA1 + (r >> 8) % 94);
            gbk += static_cast<char>(lead);
            gbk += static_cast<char>(trail);
        }
        if (utf8 + 3 > utf8Bytes && utf8 < utf8Bytes) {
            gbk.append(utf8Bytes - utf8, ' ');
            utf8 = utf8Bytes;
        }
    }
    return gbk;
}

}  // namespace tavelloq::bench
