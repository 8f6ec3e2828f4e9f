/*
 * Makes the strings that go into the JSON events. JsonString repairs the encoding first and then
 * escapes byte by byte, while UtcTimeText splits a time into a calendar day and the time within
 * that day.
 */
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
                // The cast matters where char is signed: the first byte of "é", 0xC3, would be -61
                // there, count as below 0x20 and be escaped. Bytes from 0x80 up are parts of UTF-8
                // characters and pass unchanged.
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

std::string UtcTimeText(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto milliseconds = floor<std::chrono::milliseconds>(time);
    // floor rounds towards the past, also before 1970: one millisecond before the epoch falls on
    // day -1 with 23:59:59.999 left over. Rounding towards zero would give day 0 and a negative
    // clock.
    const auto day = floor<days>(milliseconds);
    const year_month_day date(day);
    const hh_mm_ss clock(milliseconds - day);
    char text[40];
    std::snprintf(
        text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
        static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
        static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
    return text;
}

}  // namespace tavelloq::get
