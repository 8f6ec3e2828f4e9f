// The UTF-16 conversions of platform/codepage.h with the units as little-endian byte
// pairs, which is how Windows holds UTF-16: the u16string forms, copied.

#include <cstring>

#include "platform/codepage.h"

namespace tavelloq::platform {

bool MultiByteToUtf16Le(int codePage, std::string_view bytes, std::string* wide) {
    std::u16string units;
    const bool known = MultiByteToUtf16(codePage, bytes, &units);
    wide->assign(reinterpret_cast<const char*>(units.data()), units.size() * 2);
    return known;
}

bool Utf16LeToMultiByte(int codePage, std::string_view wide, std::string* out) {
    std::u16string units(wide.size() / 2, u'\0');
    std::memcpy(units.data(), wide.data(), units.size() * 2);
    return Utf16ToMultiByte(codePage, units, out);
}

}  // namespace tavelloq::platform
