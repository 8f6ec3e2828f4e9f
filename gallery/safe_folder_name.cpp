#include "gallery/safe_folder_name.h"

#include <algorithm>

namespace tavelloq {
namespace {

bool IsForbiddenInName(unsigned char byte) {
    switch (byte) {
        case '/':
        case '\\':
        case '<':
        case '>':
        case ':':
        case '"':
        case '|':
        case '?':
        case '*':
        case 0x7F:
            return true;
        default:
            return byte < 0x20;  // NUL and the other control characters
    }
}

bool IsContinuationByte(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualsUpperAscii(std::string_view text, std::string_view upper) {
    if (text.size() != upper.size()) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (UpperAscii(text[i]) != upper[i]) {
            return false;
        }
    }
    return true;
}

// Whether Windows takes `name` for a device: CON, PRN, AUX, NUL, the console's
// CONIN$ and CONOUT$, CLOCK$, COM0-9 and LPT0-9 (also with the superscript digits
// 1, 2 and 3), in any letter case, alone or before an extension ("nul.txt",
// "COM1.tar.gz") and with spaces before the extension. A title of the program
// (code page 936) has no superscript digits: the conversion from the page gives
// their best fit, the plain digit, so "COM¹" arrives as COM1; the UTF-8 forms
// are for names from elsewhere.
bool IsReservedDeviceName(std::string_view name) {
    std::string_view base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') {
        base.remove_suffix(1);
    }
    for (const std::string_view device :
         {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"}) {
        if (EqualsUpperAscii(base, device)) {
            return true;
        }
    }
    if (base.size() < 4 || !(EqualsUpperAscii(base.substr(0, 3), "COM") ||
                             EqualsUpperAscii(base.substr(0, 3), "LPT"))) {
        return false;
    }
    const std::string_view number = base.substr(3);
    return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\xC2\xB9" ||
           number == "\xC2\xB2" || number == "\xC2\xB3";  // ¹ ² ³
}

// Cuts `name` to at most MaxFolderNameBytes at a character boundary, then drops
// trailing spaces and dots, which Windows drops from names ("." and ".." are not
// names).
void CutToLimit(std::string* name) {
    if (name->size() > MaxFolderNameBytes) {
        size_t cut = MaxFolderNameBytes;
        while (cut > 0 && IsContinuationByte(static_cast<unsigned char>((*name)[cut]))) {
            --cut;
        }
        name->resize(cut);
    }
    while (!name->empty() && (name->back() == ' ' || name->back() == '.')) {
        name->pop_back();
    }
}

}  // namespace

std::string SafeFolderName(std::string_view title) {
    if (title.empty()) {
        return {};
    }
    std::string name;
    name.reserve(title.size());
    for (const char byte : title) {
        name += IsForbiddenInName(static_cast<unsigned char>(byte)) ? '_' : byte;
    }
    CutToLimit(&name);
    if (name.empty()) {
        return "_";
    }
    // A device name would open the device instead of a folder: "CON" becomes "CON_".
    // Where that takes the name past the limit, its end goes instead.
    if (IsReservedDeviceName(name)) {
        const size_t dot = std::min(name.find('.'), name.size());
        name = name.substr(0, dot) + "_" + name.substr(dot);
        CutToLimit(&name);
    }
    return name;
}

}  // namespace tavelloq
