#pragma once
// Owning wrappers for libcurl's handles, and curl's one-time global set-up.
// Internal to the platform layer.

#include <curl/curl.h>

#include <memory>

namespace tavelloq::platform::curl {

// Runs curl_global_init once per process, whichever thread comes first.
void EnsureGlobalInit();

struct EasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiCleanup {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct ShareCleanup {
    void operator()(CURLSH* share) const { curl_share_cleanup(share); }
};
struct ListFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

using Easy = std::unique_ptr<CURL, EasyCleanup>;
using Multi = std::unique_ptr<CURLM, MultiCleanup>;
using Share = std::unique_ptr<CURLSH, ShareCleanup>;
using List = std::unique_ptr<curl_slist, ListFree>;

// Appends `line` to `list`; false when curl runs out of memory (the list is kept).
bool Append(List& list, const char* line);

}  // namespace tavelloq::platform::curl
