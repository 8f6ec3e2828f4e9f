// Kept apart from the transfer code so that the program, which never empties
// the store, does not carry this.
#include "platform/http_settings.h"
#include "platform/posix/curl_exchange.h"
#include "platform/posix/curl_handles.h"

namespace tavelloq::platform::internet {

void ForgetSharedCookies() {
    curl::Easy easy(curl_easy_init());
    if (easy) {
        curl_easy_setopt(easy.get(), CURLOPT_SHARE, curl::SharedCookieStore());
        curl_easy_setopt(easy.get(), CURLOPT_COOKIELIST, "ALL");
    }
}

}  // namespace tavelloq::platform::internet
