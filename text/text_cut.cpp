#include "text/text_cut.h"

#include "text/text_ops.h"

namespace tavelloq {

Text TextBetween(std::string_view source, std::string_view front, std::string_view back,
                 TextBetweenOptions options) {
    const ReplaceOptions exact{.caseSensitive = true};
    const Text frontMarker = Replace(front, QuoteToken, "\"", exact);
    const Text backMarker = Replace(back, QuoteToken, "\"", exact);
    const bool ignoreCase = !options.caseSensitive;

    int p = Find(source, frontMarker, {.start = options.start, .ignoreCase = ignoreCase});
    if (p == -1)
        return {};
    p += static_cast<int>(frontMarker.size());
    const int q = Find(source, backMarker, {.start = p, .ignoreCase = ignoreCase});
    if (q == -1)
        return {};
    return Middle(source, p, q - p);
}

Text TextBefore(std::string_view source, std::string_view delimiter, TextBeforeOptions options) {
    const int p =
        Find(source, delimiter,
             {.start = options.start <= 0 ? 1 : options.start, .ignoreCase = options.ignoreCase});
    if (p == -1)
        return {};
    return Left(source, p - 1);
}

}  // namespace tavelloq
