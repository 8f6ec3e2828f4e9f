#pragma once
// Process-wide inputs of both HTTP facilities (the request object and the
// handles). The program leaves them at their defaults: the system's certificate
// authorities, request objects made on demand. Another program built on the
// layer, or the test support library, installs settings of its own. A request
// pays one atomic load for them.

#include <string>

namespace tavelloq::platform {

struct HttpSettings {
    // Certificates in PEM form that HTTPS requests trust instead of the system's
    // certificate authorities (host names are still verified); empty: the system's.
    // Read by the libcurl backend; WinHTTP and WinINet trust the system's root
    // store only, which is where trust is given on Windows.
    std::string trustedCertificatesPem;
    // True: CreateHttpRequestObject fails on every thread, as it does where the
    // system cannot make a request object.
    bool refuseRequestObjects = false;
};

// Installs `settings` for the requests that start from now on; nullptr restores
// the defaults. The caller keeps the settings alive and unchanged until it has
// installed others and every request that started under them has ended.
void InstallHttpSettings(const HttpSettings* settings);

// The installed settings, nullptr when the defaults apply.
const HttpSettings* InstalledHttpSettings();

namespace internet {

// Empties the process-wide cookie store of the handle-based API. Defined in a
// file of its own: only a program that calls it (the tests, between cases)
// carries it.
void ForgetSharedCookies();

}  // namespace internet

}  // namespace tavelloq::platform
