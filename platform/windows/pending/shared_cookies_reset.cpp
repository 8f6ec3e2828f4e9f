// Kept apart from the other stand-ins so that the program, which never empties
// the store, does not carry this (as on Linux).
#include "platform/http_settings.h"

namespace tavelloq::platform::internet {

void ForgetSharedCookies() {}

}  // namespace tavelloq::platform::internet
