#include "web/header_block.h"

#include "text/text_ops.h"

namespace tavelloq {

Text HeaderLineName(std::string_view line) {
    const int colon = Find(line, ":");
    if (colon == -1) {
        return {};
    }
    return Trim(Left(line, colon - 1));
}

Text HeaderLineValue(std::string_view line) {
    const int colon = Find(line, ":");
    if (colon == -1) {
        return {};
    }
    return Trim(Middle(line, colon + 1, static_cast<int>(line.size()) - colon));
}

Text CapitaliseFirst(std::string_view word) {
    if (word.empty()) {
        return {};
    }
    return ToUpper(Left(word, 1)) + Right(word, static_cast<int>(word.size()) - 1);
}

namespace {

// content-type -> Content-Type: every piece between dashes gets a capital.
Text CapitaliseHeaderName(std::string_view name) {
    if (!Contains(name, "-")) {
        return CapitaliseFirst(name);
    }
    Text joined;
    for (const Text& piece : Split(name, "-")) {
        joined += CapitaliseFirst(piece);
        joined += '-';
    }
    if (!joined.empty()) {
        joined.pop_back();  // no dash after the last piece
    }
    return joined;
}

}  // namespace

Text NormaliseHeaderCase(std::string_view block) {
    Text result;
    for (const Text& line : Split(block, HeaderLineBreak)) {
        const int colon = Find(line, ":");
        if (colon == -1) {
            continue;
        }
        const Text name = CapitaliseHeaderName(Left(line, colon - 1));
        // The rest is taken from the input line by the new name's length, so the
        // colon, the value and any spaces stay exactly as they were.
        const int nameLength = static_cast<int>(name.size());
        result += name;
        result += Right(line, static_cast<int>(line.size()) - nameLength);
        result += HeaderLineBreak;
    }
    return Left(result, static_cast<int>(result.size()) - 2);
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

Text EscapeLineBreaks(std::string_view text) {
    if (!HasLineBreak(text)) {
        return Text(text);
    }
    Text escaped;
    for (const char byte : text) {
        if (byte == '\r') {
            escaped += "%0D";
        } else if (byte == '\n') {
            escaped += "%0A";
        } else {
            escaped += byte;
        }
    }
    return escaped;
}

}  // namespace tavelloq
