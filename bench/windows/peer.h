#ifndef TAVELLOQ_BENCH_WINDOWS_PEER_H
#define TAVELLOQ_BENCH_WINDOWS_PEER_H
/* The pieces of the Windows peers (peer_main.c); WinINet's and WinHTTP's headers do not
 * go together in one file. */

#include <stddef.h>

struct Memory {
    char* bytes;
    size_t size;
    size_t capacity;
};

/* Appends `count` bytes, doubling the room when it is short (a realloc per piece, as on
 * Linux, copies the whole body each time here); 0 when memory runs out. */
int Keep(struct Memory* memory, const char* data, size_t count);

/* The body of `url` into `memory`; 0 when a call failed. */
int FetchWinInet(const char* url, unsigned long readBytes, struct Memory* memory);
int FetchWinHttp(const char* url, struct Memory* memory);
/* Through the request object; `whole` takes ResponseBody instead of reading ResponseStream. */
int FetchObject(const char* url, int whole, struct Memory* memory);

#endif
