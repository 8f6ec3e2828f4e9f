#include "tests/text/icu/reference_conversion.h"

#include <unicode/ucnv.h>
#include <unicode/utf16.h>

#include <memory>

namespace tavelloq::reference {
namespace {

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter OpenConverter(int codePage) {
    std::string name;
    switch (codePage) {
        case CodePageAnsi:
        case CodePageGbk:
            name = "windows-936";
            break;
        case CodePageUtf8:
            name = "UTF-8";
            break;
        default:
            if (codePage < 0)
                return nullptr;
            name = "windows-" + std::to_string(codePage);
    }
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name.c_str(), &status));
    if (U_FAILURE(status))
        return nullptr;
    ucnv_setFallback(converter.get(), true);
    return converter;
}

}  // namespace

bool MultiByteToUtf16(int codePage, std::string_view bytes, std::u16string* out) {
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

bool Utf16ToMultiByte(int codePage, std::u16string_view units, std::string* out) {
    out->clear();
    Converter converter = OpenConverter(codePage);
    if (!converter)
        return false;
    std::u16string input(units);
    if (codePage != CodePageUtf8) {
        for (char16_t& unit : input) {
            if (U16_IS_SURROGATE(unit))
                unit = u'?';
        }
        UErrorCode status = U_ZERO_ERROR;
        ucnv_setSubstChars(converter.get(), "?", 1, &status);
        if (U_FAILURE(status))
            return false;
    }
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

Text Utf8ToAnsi(std::string_view text) {
    return Utf16ToCodePage(CodePageToUtf16(text, CodePageUtf8), CodePageGbk);
}

Bytes CodePageToUtf16(std::string_view text, int codePage) {
    std::u16string units;
    if (!MultiByteToUtf16(codePage, TextOfBytes(text), &units))
        return {};
    Bytes wide;
    wide.reserve(units.size() * 2 + 2);
    for (const char16_t unit : units) {
        wide += static_cast<char>(unit & 0xFF);
        wide += static_cast<char>(unit >> 8);
    }
    wide.append(2, '\0');
    return wide;
}

Text Utf16ToCodePage(std::string_view wide, int codePage) {
    std::u16string units;
    for (size_t i = 0; i + 1 < wide.size(); i += 2) {
        const char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(wide[i]) |
                                                    static_cast<unsigned char>(wide[i + 1]) << 8);
        if (unit == 0)
            break;
        units += unit;
    }
    Text text;
    if (!Utf16ToMultiByte(codePage, units, &text))
        return {};
    return TextOfBytes(text);
}

}  // namespace tavelloq::reference
