#ifndef TAVELLOQ_BENCH_PATTERN_CHECK_H
#define TAVELLOQ_BENCH_PATTERN_CHECK_H
/* For the C peers: whether a body is the bench's pattern of `expected` bytes
 * (tests/support/loopback_server.cpp, PatternByte), checked as the routines' side checks
 * its own, after the time is reported, so that every side's process does the same work. */

#include <stddef.h>
#include <stdint.h>

static inline int IsBenchPattern(const char* bytes, size_t size, size_t expected) {
    if (size != expected) {
        return 0;
    }
    for (size_t i = 0; i < size; ++i) {
        const unsigned char byte = (unsigned char)(((uint32_t)(i % 65536) * 2654435761u) >> 24) ^
                                   (unsigned char)(i / 65536);
        if ((unsigned char)bytes[i] != byte) {
            return 0;
        }
    }
    return 1;
}

#endif
