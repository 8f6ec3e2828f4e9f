/*
 * Turns the Set-Cookie lines of a response into one cookie string and folds such a string into the
 * one a caller keeps. MergeCookies splits both strings into items, compares them by CookieName and
 * joins the survivors again. Positions from Find and IndexOfText count from 1, with -1 for not
 * found.
 */
#include "web/cookies.h"

#include "text/text_cut.h"
#include "text/text_ops.h"
#include "web/header_block.h"

namespace tavelloq {

Text MergeCookies(Text* cookies, Text* received) {
    *cookies = RemoveSpaces(*cookies);
    *received = RemoveSpaces(*received);
    const TextArray oldItems = Split(*cookies, ";");
    TextArray newItems = Split(*received, ";");
    // newItems grows here, so of several old items with one name only the first is carried over.
    for (const Text& item : oldItems) {
        // A received "a=deleted" counts as a mention of a, so the old "a=1" is not carried over;
        // the loop below then drops the deleted item too. Old "a=1;b=2" with that gives "b=2".
        if (!FindCookie(newItems, CookieName(item)))
            newItems.push_back(item);
    }
    Text merged;
    for (const Text& item : newItems) {
        if (Right(item, 8) != "=deleted")
            merged += item + "; ";
    }
    // Cuts the "; " left after the last item.
    merged = Left(merged, static_cast<int>(merged.size()) - 2);
    *cookies = RemoveDuplicateItems(merged, "; ");
    return *cookies;
}

Text CookiesOfSetCookieLines(std::string_view responseHeaders,
                             bool (*isSetCookieLine)(std::string_view line)) {
    Text cookies;
    for (const Text& line : Split(responseHeaders, HeaderLineBreak)) {
        if (!isSetCookieLine(line)) {
            continue;
        }
        if (Contains(line, ";")) {
            // "Set-Cookie: a=1; Path=/" gives "a=1"; the attributes are left behind.
            cookies += Trim(TextBetween(line, "Set-Cookie:", ";"));
        } else {
            cookies += Trim(Replace(line, "Set-Cookie:"));
        }
        cookies += "; ";
    }
    return Left(cookies, static_cast<int>(cookies.size()) - 2);  // the last "; "
}

Text CookieName(std::string_view item) {
    const int equals = Find(item, "=");
    // For "a=1" equals is 2, so one character is kept.
    return Trim(equals == -1 ? item : Left(item, equals - 1));
}

// Only the items' names are trimmed, so `name` must come already trimmed.
bool FindCookie(const TextArray& items, std::string_view name) {
    for (const Text& item : items) {
        if (CookieName(item) == name)
            return true;
    }
    return false;
}

Text RemoveDuplicateItems(std::string_view text, std::string_view delimiter) {
    TextArray seen;
    Text out;
    for (const Text& piece : Split(text, delimiter)) {
        if (IndexOfText(seen, piece) != -1)
            continue;
        seen.push_back(piece);
        out += piece;
        out += delimiter;
    }
    return Left(out, static_cast<int>(out.size() - delimiter.size()));
}

int IndexOfText(const TextArray& items, std::string_view value) {
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i] == value)
            return static_cast<int>(i) + 1;
    }
    return -1;
}

}  // namespace tavelloq
