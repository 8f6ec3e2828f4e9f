#pragma once
// The program's code-page conversions the plain way: over ICU, a converter opened
// per call, UTF-16 in between. The program's conversions must give exactly these
// bytes for every input; conversion_reference_test compares them on large random
// and hostile inputs.

#include <string>
#include <string_view>

#include "platform/text_types.h"

namespace tavelloq::reference {

bool MultiByteToUtf16(int codePage, std::string_view bytes, std::u16string* out);
bool Utf16ToMultiByte(int codePage, std::u16string_view units, std::string* out);

Text Utf8ToAnsi(std::string_view text);
Bytes CodePageToUtf16(std::string_view text, int codePage);
Text Utf16ToCodePage(std::string_view wide, int codePage);

}  // namespace tavelloq::reference
