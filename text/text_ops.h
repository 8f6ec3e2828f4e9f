#pragma once
// The shared text operations. Every module uses these and none reimplements a
// search, a split or a replace of its own.
//
// Rules common to all of them:
// - Positions are 1-based byte positions; "not found" is -1.
// - Text is code page 936: a byte of 0x80 or above leads a double-byte character.
//   Searches, splits and replacements only match at character starts.
// - Letter case is folded for the ASCII letters only, and only when asked for; the
//   second byte of a double-byte character is always compared exactly, even where it
//   has the value of an ASCII letter.

#include <optional>
#include <string_view>

#include "platform/text_types.h"

namespace tavelloq {

struct SearchOptions {
    int start = 1;            // 0 or less counts as 1; beyond the end finds nothing
    bool ignoreCase = false;  // fold ASCII letter case
};

// Position of the first match of `part` at or after `options.start`, or -1.
// An empty `part` is found at position 1 (not at `start`) whenever the searched
// region is not empty.
int Find(std::string_view text, std::string_view part, SearchOptions options = {});

struct BackwardSearchOptions {
    // The match must lie wholly before it; 1 or less finds nothing; default, or beyond
    // the end: the whole text.
    std::optional<int> start{};
    bool ignoreCase = false;
};

// Position of the last match of `part` that lies wholly before `options.start`, or -1.
int FindBackward(std::string_view text, std::string_view part, BackwardSearchOptions options = {});

// Byte-counted cuts; they do not respect double-byte characters. A count of 0 or
// less, or a middle position below 1 or beyond the end, gives the empty text;
// counts beyond the end are clipped.
Text Left(std::string_view text, int count);
Text Right(std::string_view text, int count);
Text Middle(std::string_view text, int position, int count);

struct SplitOptions {
    std::optional<int> maxCount{};  // at most this many pieces; 0 or less gives no pieces
};

// Pieces of `text` between the delimiters. Empty text gives no pieces; an empty
// delimiter gives the whole text as one piece; empty pieces between delimiters
// (also a leading one) are kept; a trailing empty piece is never produced.
TextArray Split(std::string_view text, std::string_view delimiter = ",", SplitOptions options = {});

struct ReplaceOptions {
    int start = 1;               // the text before it is copied unchanged; 0 or less counts as 1
    std::optional<int> count{};  // how many replacements at most; default: all; 0 or less: none
    bool caseSensitive = false;  // false: ASCII letter case is ignored
};

// Left-to-right, non-overlapping replacement at character starts. A lone lead
// byte at the very end of the text is dropped. Empty text, an empty `part`, a
// start beyond the end or a count of 0 return the text unchanged.
Text Replace(std::string_view text, std::string_view part, std::string_view replacement = {},
             ReplaceOptions options = {});

// The spaces are the ASCII space and the full-width space (A1 A1); tab, CR and LF are not.
Text Trim(std::string_view text);
Text RemoveSpaces(std::string_view text);

// ASCII letters only; double-byte characters are left alone.
Text ToUpper(std::string_view text);
Text ToLower(std::string_view text);

// Optional leading spaces (ASCII and full-width, as for Trim) and sign, then decimal
// digits up to the first other character; no digits gives 0. Saturates at the limits
// of a 32-bit integer.
int IntegerValue(std::string_view text);

// The shortest text of a number with up to 13 significant digits, without a
// fraction for whole numbers: 2, 10, 72, 0.5, -3.25. Whole numbers below 10^15 in
// magnitude are written with all their digits and no exponent; larger or tiny values
// may get one (1e+20). Infinities and NaN give "inf", "-inf" and "nan".
Text NumberToText(double value);

// True when `text` contains `part` (the search rules above).
inline bool Contains(std::string_view text, std::string_view part, SearchOptions options = {}) {
    return Find(text, part, options) != -1;
}

}  // namespace tavelloq
