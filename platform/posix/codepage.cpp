// Code-page conversion over ICU's converters: one opened per call, UTF-16 in between,
// except straight from UTF-8 to 936. Each conversion of code page 936 stays within
// 1.5x iconv(3)'s time (the bench's conversion table, `--only cp`).

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <cstring>
#include <memory>

#include "platform/codepage.h"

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
    if (codePage == CodePageAnsi || codePage == CodePageGbk) {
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

// To UTF-16 units, handed to `append` a stretch at a time. Invalid input becomes
// U+FFFD, one per maximal invalid subpart (ICU's default callback). The units go
// through a small buffer rather than straight into the caller's, which would first
// have to be sized, and so zeroed, to the worst case: that keeps 936 to UTF-16
// within 1.5x iconv (`--only cp`).
template <class Append>
bool ToUtf16(int codePage, std::string_view bytes, Append append) {
    Converter converter = OpenConverter(codePage);
    if (!converter)
        return false;
    const char* source = bytes.data();
    const char* const sourceEnd = bytes.data() + bytes.size();
    UChar stretch[8192];
    for (;;) {
        UErrorCode status = U_ZERO_ERROR;
        UChar* target = stretch;
        ucnv_toUnicode(converter.get(), &target, stretch + std::size(stretch), &source, sourceEnd,
                       nullptr, true, &status);
        append(stretch, static_cast<std::size_t>(target - stretch));
        if (status != U_BUFFER_OVERFLOW_ERROR)
            return U_SUCCESS(status);
    }
}

// From UTF-16 units, which the call may change (its own copy).
bool FromUtf16(int codePage, std::u16string units, std::string* out) {
    out->clear();
    Converter converter = OpenConverter(codePage);
    if (!converter)
        return false;
    if (codePage != CodePageUtf8) {
        // Windows converts to a non-Unicode code page unit by unit: each surrogate, paired
        // or not, is its own unmappable character and becomes its own "?".
        for (char16_t& unit : units) {
            if (U16_IS_SURROGATE(unit))
                unit = u'?';
        }
        UErrorCode status = U_ZERO_ERROR;
        ucnv_setSubstChars(converter.get(), "?", 1, &status);
        if (U_FAILURE(status))
            return false;
    }
    // For UTF-8 the converter's own substitute is U+FFFD (EF BF BD), as on Windows.
    const UChar* source = units.data();
    const UChar* const sourceEnd = source + units.size();
    std::size_t written = 0;
    out->resize(units.size() * (codePage == CodePageUtf8 ? 3 : 2) + 16);
    for (;;) {
        UErrorCode status = U_ZERO_ERROR;
        char* target = out->data() + written;
        ucnv_fromUnicode(converter.get(), &target, out->data() + out->size(), &source, sourceEnd,
                         nullptr, true, &status);
        written = static_cast<std::size_t>(target - out->data());
        if (status != U_BUFFER_OVERFLOW_ERROR) {
            out->resize(written);
            return U_SUCCESS(status);
        }
        out->resize(out->size() * 2);
    }
}

// What a character that a non-Unicode code page lacks becomes: "?", as by the
// converter's own substitute, but "??" for one past U+FFFF, which Windows converts
// unit by unit (two surrogates, each its own "?").
void SubstituteByUnits(const void* context, UConverterFromUnicodeArgs* args, const UChar* codeUnits,
                       int32_t length, UChar32 codePoint, UConverterCallbackReason reason,
                       UErrorCode* status) {
    if (reason == UCNV_UNASSIGNED && codePoint > 0xFFFF) {
        *status = U_ZERO_ERROR;
        ucnv_cbFromUWriteBytes(args, "??", 2, 0, status);
        return;
    }
    UCNV_FROM_U_CALLBACK_SUBSTITUTE(context, args, codeUnits, length, codePoint, reason, status);
}

}  // namespace

bool MultiByteToUtf16(int codePage, std::string_view bytes, std::u16string* out) {
    out->clear();
    out->reserve(bytes.size());  // UTF-8 and 936 give at most a unit per byte
    return ToUtf16(codePage, bytes,
                   [out](const UChar* units, std::size_t count) { out->append(units, count); });
}

// The little-endian form copies the units as they are: the systems this backend builds
// for (x86-64, arm64) hold them little-endian. Room is kept for the NUL unit that
// callers add.
bool MultiByteToUtf16Le(int codePage, std::string_view bytes, std::string* wide) {
    wide->clear();
    wide->reserve(bytes.size() * 2 + 2);
    return ToUtf16(codePage, bytes, [wide](const UChar* units, std::size_t count) {
        wide->append(reinterpret_cast<const char*>(units), count * 2);
    });
}

bool Utf16ToMultiByte(int codePage, std::u16string_view units, std::string* out) {
    return FromUtf16(codePage, std::u16string(units), out);
}

bool Utf16LeToMultiByte(int codePage, std::string_view wide, std::string* out) {
    std::u16string units(wide.size() / 2, u'\0');
    std::memcpy(units.data(), wide.data(), units.size() * 2);
    return FromUtf16(codePage, std::move(units), out);
}

// By way of UTF-16 a stretch at a time, which is quicker than ICU's straight 936 to
// UTF-8 and keeps it within 1.5x iconv (`--only cp`). (936 has no character past
// U+FFFF, so a stretch never ends inside a surrogate pair.)
std::string GbkToUtf8(std::string_view gbk) {
    std::string utf8;
    utf8.reserve(gbk.size() * 3 / 2 + 16);
    ToUtf16(CodePageGbk, gbk, [&utf8](const UChar* units, std::size_t count) {
        char stretch[3 * 8192];
        int32_t length = 0;
        UErrorCode status = U_ZERO_ERROR;
        u_strToUTF8(stretch, sizeof stretch, &length, units, static_cast<int32_t>(count), &status);
        utf8.append(stretch, static_cast<std::size_t>(length));
    });
    return utf8;
}

// Straight from UTF-8 to 936, without UTF-16 in between: ICU's direct loop from
// UTF-8 to a table code page keeps `Utf8ToAnsi` well within 1.5x iconv (`--only cp`).
std::string Utf8ToGbk(std::string_view utf8) {
    Converter to = OpenConverter(CodePageGbk);
    Converter from = OpenConverter(CodePageUtf8);
    std::string out;
    if (!to || !from)
        return out;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setSubstChars(to.get(), "?", 1, &status);
    ucnv_setFromUCallBack(to.get(), SubstituteByUnits, nullptr, nullptr, nullptr, &status);
    // The pivot stays from call to call, so that a stretch that runs out of room goes
    // on where it stopped.
    UChar pivot[1024];
    UChar* pivotSource = pivot;
    UChar* pivotTarget = pivot;
    const char* source = utf8.data();
    char stretch[16384];
    out.reserve(utf8.size() + 16);
    for (bool reset = true;; reset = false) {
        status = U_ZERO_ERROR;
        char* target = stretch;
        ucnv_convertEx(to.get(), from.get(), &target, stretch + sizeof stretch, &source,
                       utf8.data() + utf8.size(), pivot, &pivotSource, &pivotTarget,
                       pivot + std::size(pivot), reset, true, &status);
        out.append(stretch, static_cast<std::size_t>(target - stretch));
        if (status != U_BUFFER_OVERFLOW_ERROR)
            return out;
    }
}

}  // namespace tavelloq::platform
