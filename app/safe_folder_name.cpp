#include "app/safe_folder_name.h"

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

char AsciiUpper(char byte) {
    return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A') : byte;
}

// The device names of Windows (CON, NUL, COM1, ...), which name a device instead of a
// folder there, also with an extension ("con.x") or trailing spaces before it.
bool IsWindowsDeviceName(std::string_view name) {
    std::string base(name.substr(0, name.find('.')));
    while (!base.empty() && base.back() == ' ') {
        base.pop_back();
    }
    for (char& byte : base) {
        byte = AsciiUpper(byte);
    }
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") {
        return true;
    }
    return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) &&
           base[3] >= '1' && base[3] <= '9';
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
    if (name.size() > MaxFolderNameBytes) {
        size_t cut = MaxFolderNameBytes;
        while (cut > 0 && IsContinuationByte(static_cast<unsigned char>(name[cut]))) {
            --cut;
        }
        name.resize(cut);
    }
    // Windows drops trailing spaces and dots from names; "." and ".." are not names.
    while (!name.empty() && (name.back() == ' ' || name.back() == '.')) {
        name.pop_back();
    }
    if (name.empty()) {
        return "_";
    }
    if (IsWindowsDeviceName(name)) {
        // "con.x" becomes "con_.x" (built anew: GCC 12 warns falsely about an insert)
        const size_t dot = std::min(name.find('.'), name.size());
        std::string renamed;
        renamed.append(name, 0, dot);
        renamed += '_';
        renamed.append(name, dot);
        return renamed;
    }
    return name;
}

}  // namespace tavelloq
