#include "platform/codepage.h"

#include <unicode/ucnv.h>
#include <unicode/utf16.h>

#include <memory>

namespace tavelloq::platform {
namespace {

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// ICU's "windows-936" is the Windows 2000 table of code page 936 (80 <-> euro sign,
// FF <-> U+F8F5, the user-defined areas <-> the Private Use Area).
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
    // The best-fit mappings that Windows applies with flags 0 (e.g. U+00A5 -> A3 A4).
    ucnv_setFallback(converter.get(), true);
    return converter;
}

bool IsUtf8(int codePage) {
    return codePage == CodePageUtf8;
}

}  // namespace

bool MultiByteToUtf16(int codePage, std::string_view bytes, std::u16string* out) {
    out->clear();
    Converter converter = OpenConverter(codePage);
    if (!converter)
        return false;
    // Invalid input becomes U+FFFD, one per maximal invalid subpart (ICU's default callback).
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
    if (!IsUtf8(codePage)) {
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

std::u16string GbkToUtf16(std::string_view gbk) {
    std::u16string units;
    MultiByteToUtf16(CodePageGbk, gbk, &units);
    return units;
}

std::string Utf16ToGbk(std::u16string_view units) {
    std::string bytes;
    Utf16ToMultiByte(CodePageGbk, units, &bytes);
    return bytes;
}

std::string GbkToUtf8(std::string_view gbk) {
    std::string utf8;
    Utf16ToMultiByte(CodePageUtf8, GbkToUtf16(gbk), &utf8);
    return utf8;
}

std::string Utf8ToGbk(std::string_view utf8) {
    std::u16string units;
    MultiByteToUtf16(CodePageUtf8, utf8, &units);
    return Utf16ToGbk(units);
}

}  // namespace tavelloq::platform
