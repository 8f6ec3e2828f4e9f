#pragma once
// Cookie strings: items (name "=" value) joined by "; ". Spaces anywhere are
// insignificant and removed; names are compared byte for byte.

#include <string_view>

#include "platform/text_types.h"

namespace tavelloq {

// Folds `received` into `cookies`: received items first, then the old items
// whose names the server did not mention; "=deleted" items and exact repeats
// are dropped. `*cookies` is set to the result, `*received` loses its spaces.
// Returns a copy of the merged string.
Text MergeCookies(Text* cookies, Text* received);

// The cookies of a response: for each CR LF line of `responseHeaders` that
// `isSetCookieLine` picks, the name=value pair before its first ";" (the text
// between "Set-Cookie:" and that ";", trimmed), or for a line without ";" the
// line without "Set-Cookie:" in any case, trimmed; joined by "; ". An empty
// cookie keeps its place.
Text CookiesOfSetCookieLines(std::string_view responseHeaders,
                             bool (*isSetCookieLine)(std::string_view line));

// The text before the item's first "=" (the whole item without one), trimmed.
Text CookieName(std::string_view item);

// True when some element of `items` has the name `name`.
bool FindCookie(const TextArray& items, std::string_view name);

// `text` split at `delimiter` with every piece that equals an earlier one removed.
Text RemoveDuplicateItems(std::string_view text, std::string_view delimiter);

// 1-based index of the first element equal to `value` byte for byte, or -1.
int IndexOfText(const TextArray& items, std::string_view value);

}  // namespace tavelloq
