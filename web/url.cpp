#include "web/url.h"

#include "text/text_cut.h"
#include "text/text_ops.h"

namespace tavelloq {
namespace {

// The port text converted as C atoi does, with the program's own reading of full-width
// digits: in code page 936 they are the characters A3 B0 ("０") to A3 B9 ("９"), and each
// counts as the ASCII digit of the same value, freely mixed with ASCII digits. Leading
// white space (as atoi skips it, plus the full-width space) and one sign are accepted;
// the digits end at the first other character; the value saturates at the 32-bit limits.
int PortValue(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        if (std::string_view(" \t\n\v\f\r").find(text[i]) != std::string_view::npos) {
            ++i;
        } else if (text.substr(i, 2) == "\xA1\xA1") {
            i += 2;
        } else {
            break;
        }
    }
    Text digits;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        digits += text[i++];
    while (i < text.size()) {
        if (text[i] >= '0' && text[i] <= '9') {
            digits += text[i];
            ++i;
        } else if (i + 1 < text.size() && text[i] == '\xA3' && text[i + 1] >= '\xB0' &&
                   text[i + 1] <= '\xB9') {
            digits += static_cast<char>('0' + (text[i + 1] - '\xB0'));
            i += 2;
        } else {
            break;
        }
    }
    return IntegerValue(digits);
}

}  // namespace

Text UrlHost(std::string_view url, UrlHostOptions options) {
    Text v = ToLower(url);
    if (!options.labelCount) {
        if (v.empty() || v.back() != '/')
            v += '/';
        if (Left(v, 8) == "https://") {
            v = TextBetween(v, "https://", "/");
        } else {
            if (!Contains(v, "http://"))
                v = "http://" + v;
            v = TextBetween(v, "http://", "/");
        }
        if (options.domainOnly) {
            const TextArray labels = Split(v, ".");
            if (labels.size() >= 2)
                v = labels[labels.size() - 2] + "." + labels.back();
        }
    } else {
        const ReplaceOptions exact{.caseSensitive = true};
        v = Replace(v, "http://", "", exact);
        v = Replace(v, "https://", "", exact);
        if (const int slash = Find(v, "/"); slash != -1)
            v = Left(v, slash - 1);
        const int n = static_cast<int>(v.size());
        int pos = n;
        for (int k = 0; k < *options.labelCount; ++k) {
            pos = FindBackward(v, ".", {.start = pos});
            if (pos == -1)
                break;  // a search from -1 finds nothing, so it stays -1
        }
        const int e = FindBackward(v, ".", {.start = pos});
        if (options.domainOnly) {
            v = Right(v, n - e);
        } else if (e != -1) {
            if (const int f = FindBackward(v, ".", {.start = e}); f != -1)
                v = Right(v, n - f);
        }
    }
    if (!options.keepPort) {
        if (const int colon = Find(v, ":"); colon != -1)
            v = Left(v, colon - 1);
    }
    return v;
}

int UrlPort(std::string_view url) {
    const Text host = UrlHost(url, {.keepPort = true});
    if (const int colon = FindBackward(host, ":"); colon != -1) {
        return PortValue(Middle(host, colon + 1, static_cast<int>(host.size())));
    }
    return Left(ToLower(url), 5) == "https" ? 443 : 80;
}

Text UrlPath(std::string_view url) {
    const Text host = UrlHost(url);
    const int q = Find(url, host, {.ignoreCase = true});
    const int p = Find(url, "/", {.start = q == -1 ? 1 : q, .ignoreCase = true});
    if (p > 0)
        return Middle(url, p, static_cast<int>(url.size()));
    return "/";
}

}  // namespace tavelloq
