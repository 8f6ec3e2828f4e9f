#include "platform/codepage.h"

#include <unicode/ucnv.h>
#include <unicode/utf16.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace tavelloq::platform {
namespace {

// ---- ICU ---------------------------------------------------------------------------------

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

bool IsGbk(int codePage) {
    return codePage == CodePageAnsi || codePage == CodePageGbk;
}

// ICU's "windows-936" is the Windows 2000 table of code page 936 (80 <-> euro sign,
// FF <-> U+F8F5, the user-defined areas <-> the Private Use Area).
Converter OpenConverter(int codePage) {
    std::string name;
    if (IsGbk(codePage)) {
        name = "windows-936";
    } else if (codePage == CodePageUtf8) {
        name = "UTF-8";
    } else if (codePage >= 0) {
        name = "windows-" + std::to_string(codePage);
    } else {
        return nullptr;
    }
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name.c_str(), &status));
    if (U_FAILURE(status))
        return nullptr;
    // The best-fit mappings that Windows applies with flags 0 (e.g. U+00A5 -> A3 A4).
    ucnv_setFallback(converter.get(), true);
    return converter;
}

// Any code page through ICU. Invalid input becomes U+FFFD, one per maximal invalid
// subpart (ICU's default callback).
bool IcuToUtf16(int codePage, std::string_view bytes, std::u16string* out) {
    out->clear();
    Converter converter = OpenConverter(codePage);
    if (!converter)
        return false;
    const char* source = bytes.data();
    const char* const sourceEnd = bytes.data() + bytes.size();
    size_t written = 0;
    out->resize(bytes.size() + 16);
    for (;;) {
        UErrorCode status = U_ZERO_ERROR;
        UChar* target = reinterpret_cast<UChar*>(out->data()) + written;
        UChar* const targetLimit = reinterpret_cast<UChar*>(out->data()) + out->size();
        ucnv_toUnicode(converter.get(), &target, targetLimit, &source, sourceEnd, nullptr, true,
                       &status);
        written = static_cast<size_t>(target - reinterpret_cast<UChar*>(out->data()));
        if (status != U_BUFFER_OVERFLOW_ERROR) {
            out->resize(written);
            return U_SUCCESS(status);
        }
        out->resize(out->size() * 2);
    }
}

bool IcuFromUtf16(int codePage, std::u16string_view units, std::string* out) {
    out->clear();
    Converter converter = OpenConverter(codePage);
    if (!converter)
        return false;
    std::u16string input(units);
    if (codePage != CodePageUtf8) {
        // Windows converts to a non-Unicode code page unit by unit: each surrogate, paired
        // or not, is its own unmappable character and becomes its own "?".
        for (char16_t& unit : input) {
            if (U16_IS_SURROGATE(unit))
                unit = u'?';
        }
        UErrorCode status = U_ZERO_ERROR;
        ucnv_setSubstChars(converter.get(), "?", 1, &status);
        if (U_FAILURE(status))
            return false;
    }
    // For UTF-8 the converter's own substitute is U+FFFD (EF BF BD), as on Windows.
    const UChar* source = reinterpret_cast<const UChar*>(input.data());
    const UChar* const sourceEnd = source + input.size();
    size_t written = 0;
    out->resize(input.size() * 2 + 16);
    for (;;) {
        UErrorCode status = U_ZERO_ERROR;
        char* target = out->data() + written;
        char* const targetLimit = out->data() + out->size();
        ucnv_fromUnicode(converter.get(), &target, targetLimit, &source, sourceEnd, nullptr, true,
                         &status);
        written = static_cast<size_t>(target - out->data());
        if (status != U_BUFFER_OVERFLOW_ERROR) {
            out->resize(written);
            return U_SUCCESS(status);
        }
        out->resize(out->size() * 2);
    }
}

// ---- code page 936 as tables --------------------------------------------------------------
//
// The two directions of ICU's converter, read out once into tables: exactly its results,
// without a converter per call, a state machine per byte or UTF-16 in between.

constexpr std::uint32_t TakesTrail = 1u << 16;
// A unit that gives no byte at all: ICU drops the default-ignorable characters that
// the code page lacks (U+034F, U+180B, ...) instead of writing "?".
constexpr std::uint16_t NoBytes = 0x0100;

struct Gbk {
    // The bytes of each UTF-16 unit: below 0x100 one byte, 0x8000 and above lead << 8 |
    // trail, else NoBytes. A surrogate gives "?", as each one does on its own.
    std::uint16_t encode[0x10000];
    // Byte 0x80 + i followed by byte t: the unit, and TakesTrail when t belongs to it
    // (otherwise t starts the next character).
    std::uint32_t decode[0x80][0x100];
    // Byte 0x80 + i as the last byte of the input.
    char16_t decodeLast[0x80];
};

bool BuildEncodeTable(UConverter* converter, Gbk* gbk) {
    std::vector<UChar> units(0x10000);
    for (std::uint32_t unit = 0; unit < units.size(); ++unit)
        units[unit] = U16_IS_SURROGATE(unit) ? u'?' : static_cast<UChar>(unit);
    std::vector<char> bytes(units.size() * 4);
    std::vector<int32_t> offsets(bytes.size());
    UErrorCode status = U_ZERO_ERROR;
    char* target = bytes.data();
    const UChar* source = units.data();
    ucnv_fromUnicode(converter, &target, bytes.data() + bytes.size(), &source,
                     units.data() + units.size(), offsets.data(), true, &status);
    if (U_FAILURE(status))
        return false;
    std::vector<std::uint8_t> counts(units.size());
    for (std::ptrdiff_t i = 0; i < target - bytes.data(); ++i) {
        const auto unit = static_cast<std::size_t>(offsets[static_cast<std::size_t>(i)]);
        if (unit >= units.size() || ++counts[unit] > 2)
            return false;
        const auto byte = static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
        gbk->encode[unit] =
            static_cast<std::uint16_t>(counts[unit] == 1 ? byte : gbk->encode[unit] << 8 | byte);
    }
    for (std::uint32_t unit = 0; unit < units.size(); ++unit) {
        const std::uint16_t value = gbk->encode[unit];
        // One byte, NUL only for NUL, ASCII as itself; or a lead byte and a trail byte that
        // is not NUL. The fast paths and the NUL rule of the text layer rely on this.
        const bool single =
            counts[unit] == 1 && (value != 0 || unit == 0) && (unit >= 0x80 || value == unit);
        const bool pair = counts[unit] == 2 && value >= 0x8000 && (value & 0xFF) != 0;
        if (counts[unit] == 0 && unit >= 0x80)
            gbk->encode[unit] = NoBytes;
        else if (!single && !pair)
            return false;
    }
    return true;
}

// Decodes `input` with ICU and returns the units with the input offset of each.
bool IcuDecode(UConverter* converter, const std::string& input, std::vector<UChar>* units,
               std::vector<int32_t>* offsets) {
    ucnv_resetToUnicode(converter);
    units->assign(input.size() + 16, 0);
    offsets->assign(units->size(), -1);
    UErrorCode status = U_ZERO_ERROR;
    UChar* target = units->data();
    const char* source = input.data();
    ucnv_toUnicode(converter, &target, units->data() + units->size(), &source,
                   input.data() + input.size(), offsets->data(), true, &status);
    units->resize(static_cast<std::size_t>(target - units->data()));
    return U_SUCCESS(status);
}

bool BuildDecodeTable(UConverter* converter, Gbk* gbk) {
    std::vector<UChar> units;
    std::vector<int32_t> offsets;
    std::string input;
    for (int i = 0; i < 0x80; ++i)
        input += static_cast<char>(i);
    if (!IcuDecode(converter, input, &units, &offsets) || units.size() != 0x80)
        return false;
    for (int i = 0; i < 0x80; ++i) {
        if (units[static_cast<std::size_t>(i)] != i)
            return false;  // the ASCII fast path copies bytes as units
    }
    for (int lead = 0x80; lead < 0x100; ++lead) {
        // Each byte pair stands in a group of four, closed by two NUL bytes: the offsets
        // tell which units came from the first byte and whether the second began anew.
        input.clear();
        for (int trail = 0; trail < 0x100; ++trail)
            input += {static_cast<char>(lead), static_cast<char>(trail), '\0', '\0'};
        if (!IcuDecode(converter, input, &units, &offsets))
            return false;
        std::vector<int> firstCount(0x100);
        std::vector<bool> trailAnew(0x100);
        for (std::size_t u = 0; u < units.size(); ++u) {
            const int group = offsets[u] / 4;
            const int place = offsets[u] % 4;
            if (offsets[u] < 0 || group >= 0x100)
                return false;
            if (place == 0) {
                ++firstCount[static_cast<std::size_t>(group)];
                gbk->decode[lead - 0x80][group] = units[u];
            } else if (place == 1) {
                trailAnew[static_cast<std::size_t>(group)] = true;
            }
        }
        for (int trail = 0; trail < 0x100; ++trail) {
            std::uint32_t& entry = gbk->decode[lead - 0x80][trail];
            if (firstCount[static_cast<std::size_t>(trail)] != 1 || U16_IS_SURROGATE(entry))
                return false;
            if (!trailAnew[static_cast<std::size_t>(trail)])
                entry |= TakesTrail;
        }
        if (!IcuDecode(converter, std::string(1, static_cast<char>(lead)), &units, &offsets) ||
            units.size() != 1 || U16_IS_SURROGATE(units[0]))
            return false;
        gbk->decodeLast[lead - 0x80] = units[0];
    }
    return true;
}

std::unique_ptr<Gbk> BuildGbk() {
    Converter converter = OpenConverter(CodePageGbk);
    if (!converter)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setSubstChars(converter.get(), "?", 1, &status);
    auto gbk = std::make_unique<Gbk>();
    if (U_FAILURE(status) || !BuildEncodeTable(converter.get(), gbk.get()) ||
        !BuildDecodeTable(converter.get(), gbk.get()))
        return nullptr;  // a converter unlike the one this was made for: ICU converts
    return gbk;
}

// Built at first use (thread-safe); null when the tables could not be made. Never
// freed: background tasks may still convert while the process runs its exit handlers.
const Gbk* GbkTables() {
    static const Gbk* const tables = BuildGbk().release();
    return tables;
}

// ---- output in blocks ----------------------------------------------------------------------
//
// Output goes to a small block and from there to the result, which is reserved once at
// the most the input can give: no reallocation, no copy of what was written, and only
// the pages written are touched. The converters keep their write position in a local
// pointer (stores through char may alias any member, which would slow every byte).

template <typename String>
class Output {
  public:
    using Char = typename String::value_type;
    static constexpr std::size_t CharacterRoom = 8;  // the most one character writes

    Output(String* out, std::size_t most) : out_(out) {
        out_->clear();
        out_->reserve(most + CharacterRoom);  // also room for a terminator the caller may add
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    Char* Start() { return block_; }
    // Makes room for one character at `at`.
    Char* Room(Char* at) {
        if (at > block_ + (BlockChars - CharacterRoom)) {
            out_->append(block_, static_cast<std::size_t>(at - block_));
            return block_;
        }
        return at;
    }
    // Copies `n` bytes below 0x80, each as one character.
    Char* Ascii(Char* at, const unsigned char* p, std::size_t n) {
        while (n > 0) {
            at = Room(at);
            const std::size_t count =
                std::min(n, static_cast<std::size_t>(block_ + BlockChars - at));
            if constexpr (sizeof(Char) == 1) {
                std::memcpy(at, p, count);
            } else {
                for (std::size_t i = 0; i < count; ++i)
                    at[i] = p[i];
            }
            at += count;
            p += count;
            n -= count;
        }
        return at;
    }
    void Finish(Char* at) { out_->append(block_, static_cast<std::size_t>(at - block_)); }

  private:
    static constexpr std::size_t BlockChars = 16384 / sizeof(Char);
    String* out_;
    Char block_[BlockChars];
};

std::uint64_t Load64(const void* p) {
    std::uint64_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// UTF-16 units out, into a u16string.
class Utf16Sink {
  public:
    using Char = char16_t;
    Utf16Sink(std::u16string* out, std::size_t mostUnits) : out_(out, mostUnits) {}
    Output<std::u16string>& Out() { return out_; }
    static Char* Point(Char* at, std::uint32_t cp) {
        if (cp < 0x10000) {
            *at++ = static_cast<char16_t>(cp);
        } else {
            *at++ = static_cast<char16_t>(0xD7C0 + (cp >> 10));
            *at++ = static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
        }
        return at;
    }

  private:
    Output<std::u16string> out_;
};

// UTF-16 units out as little-endian byte pairs, into a std::string.
class Utf16LeSink {
  public:
    using Char = char;
    Utf16LeSink(std::string* out, std::size_t mostUnits) : out_(out, 2 * mostUnits) {}
    Output<std::string>& Out() { return out_; }
    // The ASCII bytes as units: each followed by a zero byte.
    Char* Ascii(Char* at, const unsigned char* p, std::size_t n) {
        for (; n > 0; --n) {
            at = out_.Room(at);
            *at++ = static_cast<char>(*p++);
            *at++ = 0;
        }
        return at;
    }
    static Char* Point(Char* at, std::uint32_t cp) {
        if (cp < 0x10000)
            return Unit(at, static_cast<char16_t>(cp));
        at = Unit(at, static_cast<char16_t>(0xD7C0 + (cp >> 10)));
        return Unit(at, static_cast<char16_t>(0xDC00 | (cp & 0x3FF)));
    }

  private:
    static Char* Unit(Char* at, char16_t unit) {
        *at++ = static_cast<char>(unit & 0xFF);
        *at++ = static_cast<char>(unit >> 8);
        return at;
    }
    Output<std::string> out_;
};

// Code page 936 out. A code point past U+FFFF is two surrogates and so "??".
class GbkSink {
  public:
    using Char = char;
    GbkSink(std::string* out, std::size_t most, const Gbk& gbk) : out_(out, most), gbk_(gbk) {}
    Output<std::string>& Out() { return out_; }
    Char* Point(Char* at, std::uint32_t cp) const {
        if (cp < 0x10000)
            return Unit(at, static_cast<char16_t>(cp));
        at = Bytes(at, gbk_.encode[0xD7C0 + (cp >> 10)]);
        return Bytes(at, gbk_.encode[0xDC00 | (cp & 0x3FF)]);
    }
    // A unit on its own (a surrogate is "?").
    Char* Unit(Char* at, char16_t unit) const { return Bytes(at, gbk_.encode[unit]); }

  private:
    static Char* Bytes(Char* at, std::uint16_t value) {
        if (value >= 0x8000) {
            *at++ = static_cast<char>(value >> 8);
            *at++ = static_cast<char>(value & 0xFF);
        } else if (value != NoBytes) {
            *at++ = static_cast<char>(value);
        }
        return at;
    }
    Output<std::string> out_;
    const Gbk& gbk_;
};

class Utf8Sink {
  public:
    using Char = char;
    Utf8Sink(std::string* out, std::size_t most) : out_(out, most) {}
    Output<std::string>& Out() { return out_; }
    static Char* Point(Char* at, std::uint32_t cp) {
        if (cp < 0x80) {
            *at++ = static_cast<char>(cp);
        } else if (cp < 0x800) {
            *at++ = static_cast<char>(0xC0 | cp >> 6);
            *at++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *at++ = static_cast<char>(0xE0 | cp >> 12);
            *at++ = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            *at++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *at++ = static_cast<char>(0xF0 | cp >> 18);
            *at++ = static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            *at++ = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            *at++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
        return at;
    }

  private:
    Output<std::string> out_;
};

// A run of ASCII bytes into any sink: as they are, or as its own form (UTF-16LE).
template <typename Sink>
typename Sink::Char* AsciiOut(Sink& sink, typename Sink::Char* at, const unsigned char* p,
                              std::size_t n) {
    if constexpr (std::is_same_v<Sink, Utf16LeSink>) {
        return sink.Ascii(at, p, n);
    } else {
        return sink.Out().Ascii(at, p, n);
    }
}

// ---- input ---------------------------------------------------------------------------------

constexpr std::uint32_t ReplacementCharacter = 0xFFFD;

// The length of the ASCII run at the start of [p, end).
std::size_t AsciiRun(const unsigned char* p, const unsigned char* end) {
    const unsigned char* q = p;
    while (end - q >= 8 && (Load64(q) & 0x8080808080808080ull) == 0)
        q += 8;
    while (q < end && *q < 0x80)
        ++q;
    return static_cast<std::size_t>(q - p);
}

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// UTF-8: each well-formed sequence gives its code point, each maximal subpart of an
// ill-formed one (the longest start of a valid sequence, or else one byte) gives U+FFFD.
template <typename Sink>
void DecodeUtf8(std::string_view text, Sink& sink) {
    auto p = reinterpret_cast<const unsigned char*>(text.data());
    const auto end = p + text.size();
    auto& out = sink.Out();
    auto at = out.Start();
    while (p < end) {
        if (*p < 0x80) {
            const std::size_t run = AsciiRun(p, end);
            at = AsciiOut(sink, at, p, run);
            p += run;
            continue;
        }
        // A run of well-formed three-byte sequences (Chinese), with a constant step.
        while (end - p >= 3 && (p[0] & 0xF0) == 0xE0) {
            const std::uint32_t cp = (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3F);
            if (!IsContinuation(p[1]) || !IsContinuation(p[2]) || cp < 0x800 ||
                (cp & 0xF800) == 0xD800)
                break;
            at = out.Room(at);
            at = sink.Point(at, cp);
            p += 3;
        }
        if (p == end || *p < 0x80)
            continue;
        at = out.Room(at);
        const unsigned lead = *p;
        const std::ptrdiff_t left = end - p;
        if (lead >= 0xE0 && lead <= 0xEF) {
            const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
            const unsigned high = lead == 0xED ? 0x9F : 0xBF;
            if (left < 2 || p[1] < low || p[1] > high) {
                at = sink.Point(at, ReplacementCharacter);
                p += 1;
            } else if (left < 3 || !IsContinuation(p[2])) {
                at = sink.Point(at, ReplacementCharacter);
                p += 2;
            } else {
                at = sink.Point(at, (lead & 0x0F) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3F));
                p += 3;
            }
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            if (left >= 2 && IsContinuation(p[1])) {
                at = sink.Point(at, (lead & 0x1F) << 6 | (p[1] & 0x3F));
                p += 2;
            } else {
                at = sink.Point(at, ReplacementCharacter);
                p += 1;
            }
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            const unsigned low = lead == 0xF0 ? 0x90 : 0x80;
            const unsigned high = lead == 0xF4 ? 0x8F : 0xBF;
            if (left < 2 || p[1] < low || p[1] > high) {
                at = sink.Point(at, ReplacementCharacter);
                p += 1;
            } else if (left < 3 || !IsContinuation(p[2])) {
                at = sink.Point(at, ReplacementCharacter);
                p += 2;
            } else if (left < 4 || !IsContinuation(p[3])) {
                at = sink.Point(at, ReplacementCharacter);
                p += 3;
            } else {
                at = sink.Point(at, (lead & 0x07) << 18 | (p[1] & 0x3Fu) << 12 |
                                        (p[2] & 0x3Fu) << 6 | (p[3] & 0x3F));
                p += 4;
            }
        } else {
            at = sink.Point(at, ReplacementCharacter);
            p += 1;
        }
    }
    out.Finish(at);
}

template <typename Sink>
void DecodeGbk(std::string_view text, const Gbk& gbk, Sink& sink) {
    auto p = reinterpret_cast<const unsigned char*>(text.data());
    const auto end = p + text.size();
    auto& out = sink.Out();
    auto at = out.Start();
    while (p < end) {
        if (*p < 0x80) {
            const std::size_t run = AsciiRun(p, end);
            at = AsciiOut(sink, at, p, run);
            p += run;
            continue;
        }
        // A run of two-byte characters. The step is a constant: the next character's
        // bytes can be read before this one's table entry has arrived.
        while (end - p >= 2 && *p >= 0x80) {
            const std::uint32_t entry = gbk.decode[*p - 0x80][p[1]];
            if ((entry & TakesTrail) == 0)
                break;
            at = out.Room(at);
            at = sink.Point(at, entry & 0xFFFF);
            p += 2;
        }
        // A byte of 0x80 or above that stands alone: before a byte that does not belong
        // to it, or at the end.
        if (p < end && *p >= 0x80) {
            at = out.Room(at);
            at = sink.Point(at, end - p >= 2 ? gbk.decode[*p - 0x80][p[1]] & 0xFFFF
                                             : gbk.decodeLast[*p - 0x80]);
            p += 1;
        }
    }
    out.Finish(at);
}

// UTF-16 units, from a u16string_view or from little-endian bytes.
struct NativeUnits {
    const char16_t* data;
    std::size_t count;
    char16_t operator[](std::size_t i) const { return data[i]; }
    const void* At(std::size_t i) const { return data + i; }
};
struct LittleEndianUnits {
    const unsigned char* data;
    std::size_t count;
    char16_t operator[](std::size_t i) const {
        return static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    }
    const void* At(std::size_t i) const { return data + 2 * i; }
};

// The length of the run of ASCII units from unit `i` on.
template <typename Units>
std::size_t AsciiUnits(const Units& units, std::size_t i) {
    const std::size_t start = i;
    if constexpr (std::endian::native == std::endian::little) {
        while (units.count - i >= 4 && (Load64(units.At(i)) & 0xFF80FF80FF80FF80ull) == 0)
            i += 4;
    }
    while (i < units.count && units[i] < 0x80)
        ++i;
    return i - start;
}

// A run of ASCII units, as bytes.
template <typename Units, typename Sink>
char* AsciiUnitsOut(const Units& units, std::size_t i, std::size_t n, Sink& sink, char* at) {
    for (; n > 0; --n) {
        at = sink.Out().Room(at);
        *at++ = static_cast<char>(units[i++]);
    }
    return at;
}

template <typename Units>
void EncodeGbk(const Units& units, GbkSink& sink) {
    auto& out = sink.Out();
    char* at = out.Start();
    for (std::size_t i = 0; i < units.count;) {
        if (units[i] < 0x80) {
            const std::size_t run = AsciiUnits(units, i);
            at = AsciiUnitsOut(units, i, run, sink, at);
            i += run;
        } else {
            at = out.Room(at);
            at = sink.Unit(at, units[i++]);
        }
    }
    out.Finish(at);
}

// A surrogate pair gives its code point, a lone surrogate U+FFFD.
template <typename Units>
void EncodeUtf8(const Units& units, Utf8Sink& sink) {
    auto& out = sink.Out();
    char* at = out.Start();
    for (std::size_t i = 0; i < units.count;) {
        const char16_t unit = units[i];
        if (unit < 0x80) {
            const std::size_t run = AsciiUnits(units, i);
            at = AsciiUnitsOut(units, i, run, sink, at);
            i += run;
            continue;
        }
        if (unit >= 0x800 && !U16_IS_SURROGATE(unit)) {
            // A run of such units (Chinese): three bytes each.
            do {
                const char16_t u = units[i++];
                at = out.Room(at);
                *at++ = static_cast<char>(0xE0 | u >> 12);
                *at++ = static_cast<char>(0x80 | (u >> 6 & 0x3F));
                *at++ = static_cast<char>(0x80 | (u & 0x3F));
            } while (i < units.count && units[i] >= 0x800 && !U16_IS_SURROGATE(units[i]));
            continue;
        }
        at = out.Room(at);
        if (!U16_IS_SURROGATE(unit)) {
            at = Utf8Sink::Point(at, unit);
            ++i;
        } else if (U16_IS_SURROGATE_LEAD(unit) && i + 1 < units.count &&
                   U16_IS_TRAIL(units[i + 1])) {
            at = Utf8Sink::Point(at, U16_GET_SUPPLEMENTARY(unit, units[i + 1]));
            i += 2;
        } else {
            at = Utf8Sink::Point(at, ReplacementCharacter);
            ++i;
        }
    }
    out.Finish(at);
}

// The conversions to UTF-16 shared by both output forms.
template <typename Sink, typename String>
bool ToUtf16(int codePage, std::string_view bytes, String* out) {
    // Every input byte gives at most one unit.
    if (codePage == CodePageUtf8) {
        Sink sink(out, bytes.size());
        DecodeUtf8(bytes, sink);
        return true;
    }
    const Gbk* gbk = IsGbk(codePage) ? GbkTables() : nullptr;
    if (gbk != nullptr) {
        Sink sink(out, bytes.size());
        DecodeGbk(bytes, *gbk, sink);
        return true;
    }
    return false;
}

template <typename Units>
bool FromUtf16(int codePage, const Units& units, std::string* out) {
    if (codePage == CodePageUtf8) {
        Utf8Sink sink(out, 3 * units.count);
        EncodeUtf8(units, sink);
        return true;
    }
    const Gbk* gbk = IsGbk(codePage) ? GbkTables() : nullptr;
    if (gbk != nullptr) {
        GbkSink sink(out, 2 * units.count, *gbk);
        EncodeGbk(units, sink);
        return true;
    }
    return false;
}

}  // namespace

bool MultiByteToUtf16(int codePage, std::string_view bytes, std::u16string* out) {
    return ToUtf16<Utf16Sink>(codePage, bytes, out) || IcuToUtf16(codePage, bytes, out);
}

bool MultiByteToUtf16Le(int codePage, std::string_view bytes, std::string* wide) {
    if (ToUtf16<Utf16LeSink>(codePage, bytes, wide))
        return true;
    wide->clear();
    std::u16string units;
    if (!IcuToUtf16(codePage, bytes, &units))
        return false;
    wide->reserve(2 * units.size() + 2);
    for (const char16_t unit : units) {
        *wide += static_cast<char>(unit & 0xFF);
        *wide += static_cast<char>(unit >> 8);
    }
    return true;
}

bool Utf16ToMultiByte(int codePage, std::u16string_view units, std::string* out) {
    return FromUtf16(codePage, NativeUnits{units.data(), units.size()}, out) ||
           IcuFromUtf16(codePage, units, out);
}

bool Utf16LeToMultiByte(int codePage, std::string_view wide, std::string* out) {
    const LittleEndianUnits units{reinterpret_cast<const unsigned char*>(wide.data()),
                                  wide.size() / 2};
    if (FromUtf16(codePage, units, out))
        return true;
    std::u16string native(units.count, u'\0');
    for (std::size_t i = 0; i < units.count; ++i)
        native[i] = units[i];
    return IcuFromUtf16(codePage, native, out);
}

std::string GbkToUtf8(std::string_view gbk) {
    std::string utf8;
    if (const Gbk* tables = GbkTables()) {
        // A single byte or a pair of bytes gives one unit of at most three UTF-8 bytes.
        Utf8Sink sink(&utf8, 3 * gbk.size());
        DecodeGbk(gbk, *tables, sink);
    } else {
        Utf16ToMultiByte(CodePageUtf8, GbkToUtf16(gbk), &utf8);
    }
    return utf8;
}

std::string Utf8ToGbk(std::string_view utf8) {
    std::string gbk;
    if (const Gbk* tables = GbkTables()) {
        // Every sequence, or invalid part, gives no more bytes than it has.
        GbkSink sink(&gbk, utf8.size(), *tables);
        DecodeUtf8(utf8, sink);
    } else {
        std::u16string units;
        MultiByteToUtf16(CodePageUtf8, utf8, &units);
        gbk = Utf16ToGbk(units);
    }
    return gbk;
}

}  // namespace tavelloq::platform
