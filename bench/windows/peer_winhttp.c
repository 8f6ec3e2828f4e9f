/* The flat WinHTTP functions: WinHttpSendRequest, WinHttpReceiveResponse, then
 * WinHttpQueryDataAvailable and WinHttpReadData. */

#include <stdlib.h>
#include <string.h>
#include <windows.h>
#include <winhttp.h>

#include "bench/windows/peer.h"

/* Sends a GET for `url` through three nested handles, session, connection and request, and appends
   the body to `memory`. Each handle is opened only if its parent was, so one clean-up path at the
   end serves every outcome after the address is split. */
int FetchWinHttp(const char* url, struct Memory* memory) {
    wchar_t wide[2048];
    MultiByteToWideChar(CP_UTF8, 0, url, -1, wide, 2048);
    wchar_t host[256];
    wchar_t path[1024];
    URL_COMPONENTS parts;
    memset(&parts, 0, sizeof parts);
    parts.dwStructSize = sizeof parts;
    /* On input the lengths are buffer sizes in characters; WinHttpCrackUrl then copies host and
       path into the buffers as terminated strings. */
    parts.lpszHostName = host;
    parts.dwHostNameLength = 256;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = 1024;
    if (!WinHttpCrackUrl(wide, 0, 0, &parts)) {
        return 0;
    }
    HINTERNET session = WinHttpOpen(L"peer", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                    WINHTTP_NO_PROXY_BYPASS, 0);
    HINTERNET connection = session == NULL ? NULL : WinHttpConnect(session, host, parts.nPort, 0);
    HINTERNET request = connection == NULL
                            ? NULL
                            : WinHttpOpenRequest(connection, L"GET", path, NULL, WINHTTP_NO_REFERER,
                                                 WINHTTP_DEFAULT_ACCEPT_TYPES, 0);
    int ok = request != NULL &&
             WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA,
                                0, 0, 0) &&
             WinHttpReceiveResponse(request, NULL);
    char* piece = NULL;
    for (DWORD available = 0;
         ok && WinHttpQueryDataAvailable(request, &available) && available > 0;) {
        char* grown = realloc(piece, available);
        DWORD got = 0;
        /* `piece` takes the new block only when realloc succeeded; otherwise it keeps the old one,
           which is still freed after the loop. */
        ok = grown != NULL && (piece = grown) != NULL &&
             WinHttpReadData(request, piece, available, &got) && Keep(memory, piece, got);
    }
    free(piece);
    /* Handles are closed from the innermost out, the reverse of the order they were opened in. */
    if (request != NULL) {
        WinHttpCloseHandle(request);
    }
    if (connection != NULL) {
        WinHttpCloseHandle(connection);
    }
    if (session != NULL) {
        WinHttpCloseHandle(session);
    }
    return ok;
}
