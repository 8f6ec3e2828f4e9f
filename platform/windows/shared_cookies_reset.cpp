// Kept apart from the transfer code so that the program, which never empties
// the store, does not carry this.
#include <windows.h>
#include <wininet.h>

#include "platform/http_settings.h"

namespace tavelloq::platform::internet {

void ForgetSharedCookies() {
    // The session's cookies live in the process; ending the browser session
    // drops them. Cookies with an expiry date stay in the user's store.
    InternetSetOptionA(nullptr, INTERNET_OPTION_END_BROWSER_SESSION, nullptr, 0);
}

}  // namespace tavelloq::platform::internet
