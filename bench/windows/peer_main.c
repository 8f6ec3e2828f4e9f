/* The Windows peers of the request routines: the system's HTTP facilities used bare,
 * the body kept in memory (a buffer that doubles), to be run under Wine or on
 * Windows against the bench's loopback server.
 *
 * usage: tavelloq_bench_windows_peers wininet|winhttp URL SIZE [READ]
 *   wininet  InternetOpenUrlA, then InternetReadFile of READ bytes at a time (1 MiB)
 *   winhttp  the flat WinHTTP functions: WinHttpSendRequest, WinHttpReceiveResponse,
 *            then WinHttpQueryDataAvailable and WinHttpReadData
 * Prints the seconds of the transfer alone (from opening the session to the body in
 * hand) and exits 0 only when the body has SIZE bytes. */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "bench/windows/peer.h"

int Keep(struct Memory* memory, const char* data, size_t count) {
    if (memory->size + count > memory->capacity) {
        size_t capacity = memory->capacity < 65536 ? 65536 : memory->capacity * 2;
        while (capacity < memory->size + count) {
            capacity *= 2;
        }
        char* grown = realloc(memory->bytes, capacity);
        if (grown == NULL) {
            return 0;
        }
        memory->bytes = grown;
        memory->capacity = capacity;
    }
    memcpy(memory->bytes + memory->size, data, count);
    memory->size += count;
    return 1;
}

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5 ||
        (strcmp(argv[1], "wininet") != 0 && strcmp(argv[1], "winhttp") != 0)) {
        fprintf(stderr, "usage: tavelloq_bench_windows_peers wininet|winhttp URL SIZE [READ]\n");
        return 2;
    }
    LARGE_INTEGER frequency;
    LARGE_INTEGER started;
    LARGE_INTEGER ended;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&started);
    struct Memory memory = {NULL, 0, 0};
    const int ok =
        strcmp(argv[1], "wininet") == 0
            ? FetchWinInet(argv[2], argc == 5 ? strtoul(argv[4], NULL, 10) : 1 << 20, &memory)
            : FetchWinHttp(argv[2], &memory);
    QueryPerformanceCounter(&ended);
    printf("%f\n", (double)(ended.QuadPart - started.QuadPart) / (double)frequency.QuadPart);
    fflush(stdout);
    const int intact = ok && memory.size == strtoull(argv[3], NULL, 10);
    free(memory.bytes);
    return intact ? 0 : 1;
}
