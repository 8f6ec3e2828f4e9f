/* The Windows peers of the request routines: the system's HTTP facilities used bare,
 * the body kept in memory (a buffer that doubles), to be run under Wine or on
 * Windows against the bench's loopback server.
 *
 * usage: tavelloq_bench_windows_peers wininet|winhttp|object|objectbody URL SIZE [READ]
 *   wininet     InternetOpenUrlA, then InternetReadFile of READ bytes at a time (1 MiB)
 *   winhttp     the flat WinHTTP functions: WinHttpSendRequest, WinHttpReceiveResponse,
 *               then WinHttpQueryDataAvailable and WinHttpReadData
 *   object      the request object: Open, Send, then ResponseStream read in 1 MiB pieces
 *   objectbody  the request object: Open, Send, then ResponseBody taken once
 * Prints the seconds of the transfer alone (from opening the session to the body in
 * hand), then on stderr the process's peak working set in bytes, and exits 0 only when
 * the body is the bench's pattern of SIZE bytes. */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include <psapi.h>

#include "bench/pattern_check.h"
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
    const char* kind = argc < 4 || argc > 5 ? "" : argv[1];
    const int wininet = strcmp(kind, "wininet") == 0;
    const int winhttp = strcmp(kind, "winhttp") == 0;
    const int object = strcmp(kind, "object") == 0;
    const int objectBody = strcmp(kind, "objectbody") == 0;
    if (!wininet && !winhttp && !object && !objectBody) {
        fprintf(stderr,
                "usage: tavelloq_bench_windows_peers "
                "wininet|winhttp|object|objectbody URL SIZE [READ]\n");
        return 2;
    }
    LARGE_INTEGER frequency;
    LARGE_INTEGER started;
    LARGE_INTEGER ended;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&started);
    struct Memory memory = {NULL, 0, 0};
    const int ok =
        wininet   ? FetchWinInet(argv[2], argc == 5 ? strtoul(argv[4], NULL, 10) : 1 << 20, &memory)
        : winhttp ? FetchWinHttp(argv[2], &memory)
                  : FetchObject(argv[2], objectBody, &memory);
    QueryPerformanceCounter(&ended);
    printf("%f\n", (double)(ended.QuadPart - started.QuadPart) / (double)frequency.QuadPart);
    fflush(stdout);
    PROCESS_MEMORY_COUNTERS counters;
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
        fprintf(stderr, "peak %llu\n", (unsigned long long)counters.PeakWorkingSetSize);
    }
    const int intact = ok && IsBenchPattern(memory.bytes, memory.size, strtoull(argv[3], NULL, 10));
    free(memory.bytes);
    return intact ? 0 : 1;
}
