#pragma once
// The program's text types and code page numbers, at the bottom of every layer:
// this header depends on nothing of the project. Every text inside the program
// is a byte string in code page 936 (GBK); conversion to Unicode or UTF-8
// happens only at the edges (the window, file names, downloaded pages).

#include <string>
#include <string_view>
#include <vector>

namespace tavelloq {

// Code page 936 bytes. Positions and lengths count bytes; positions start at 1.
// By convention a Text holds no NUL byte.
using Text = std::string;

// A length-counted byte buffer (response bodies, UTF-16 units, images); may hold NUL bytes.
using Bytes = std::string;

// A growable array of texts. The program's own operations speak of element 1 as the
// first; in C++ it is element [0].
using TextArray = std::vector<Text>;

inline constexpr int CodePageUtf8 = 65001;
inline constexpr int CodePageGbk = 936;
inline constexpr int CodePageAnsi = 0;  // the system's ANSI code page, which is 936 here

// The bytes of `bytes` up to its first NUL byte (all of them when there is none).
inline Text TextOfBytes(std::string_view bytes) {
    return Text(bytes.substr(0, bytes.find('\0')));
}

}  // namespace tavelloq
