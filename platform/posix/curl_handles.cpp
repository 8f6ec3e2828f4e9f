#include "platform/posix/curl_handles.h"

#include <mutex>

namespace tavelloq::platform::curl {

void EnsureGlobalInit() {
    // Never undone: detached background threads may still be in a transfer at exit.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

namespace {

// curl's set-up (mostly the TLS library's, about a millisecond) runs when a
// program that makes requests starts, as the curl command line does before its
// transfer, rather than inside its first request.
[[maybe_unused]] const bool globalInitAtStart = (EnsureGlobalInit(), true);

}  // namespace

bool Append(List& list, const char* line) {
    curl_slist* grown = curl_slist_append(list.get(), line);
    if (grown == nullptr) {
        return false;
    }
    list.release();
    list.reset(grown);
    return true;
}

}  // namespace tavelloq::platform::curl
