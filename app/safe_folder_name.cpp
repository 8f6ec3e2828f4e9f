#include "app/safe_folder_name.h"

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
    return name.empty() ? "_" : name;
}

}  // namespace tavelloq
