/* WinINet used bare: InternetOpenUrlA, then InternetReadFile of `readBytes` at a time. */

#include <windows.h>
#include <wininet.h>

#include "bench/windows/peer.h"

/* Opens `url` with a single WinINet call and appends the body to `memory` piece by piece; the
   flags bypass the cache, so each run reads from the server. */
int FetchWinInet(const char* url, unsigned long readBytes, struct Memory* memory) {
    HINTERNET session = InternetOpenA("peer", INTERNET_OPEN_TYPE_DIRECT, NULL, NULL, 0);
    HINTERNET request =
        session == NULL ? NULL
                        : InternetOpenUrlA(session, url, NULL, 0,
                                           INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0);
    int ok = request != NULL;
    static char piece[1 << 20];
    /* Capped at the buffer: 4096 is used as given, 2097152 becomes 1048576. */
    const DWORD size = readBytes < sizeof piece ? (DWORD)readBytes : (DWORD)sizeof piece;
    /* A successful read of zero bytes marks the end of the body. */
    for (DWORD got = 0; ok && InternetReadFile(request, piece, size, &got) && got > 0;) {
        ok = Keep(memory, piece, got);
    }
    if (request != NULL) {
        InternetCloseHandle(request);
    }
    if (session != NULL) {
        InternetCloseHandle(session);
    }
    return ok;
}
