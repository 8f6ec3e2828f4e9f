#include "get/json_text.h"

#include <cstdio>

#include "platform/codepage.h"

namespace tavelloq::get {

std::string JsonString(std::string_view text) {
    // Through UTF-16 and back: what was not UTF-8 comes out as U+FFFD.
    std::u16string units;
    std::string valid;
    platform::MultiByteToUtf16(CodePageUtf8, text, &units);
    platform::Utf16ToMultiByte(CodePageUtf8, units, &valid);

    std::string quoted = "\"";
    for (const char byte : valid) {
        switch (byte) {
            case '"':
                quoted += "\\\"";
                break;
            case '\\':
                quoted += "\\\\";
                break;
            case '\n':
                quoted += "\\n";
                break;
            case '\r':
                quoted += "\\r";
                break;
            case '\t':
                quoted += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x",
                                  static_cast<unsigned>(static_cast<unsigned char>(byte)));
                    quoted += escaped;
                } else {
                    quoted += byte;
                }
        }
    }
    quoted += '"';
    return quoted;
}

}  // namespace tavelloq::get
