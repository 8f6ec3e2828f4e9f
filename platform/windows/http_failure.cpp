#include "platform/windows/http_failure.h"

#include <windows.h>

#include <string>

namespace tavelloq::platform::windows {
namespace {

// The numbers are the same in WinHTTP (ERROR_WINHTTP_...) and WinINet
// (ERROR_INTERNET_... and ERROR_HTTP_...).
FailureReason ReasonOf(std::uint32_t error) {
    switch (error) {
        case 12002:  // TIMEOUT
            return FailureReason::TimedOut;
        case 12029:  // CANNOT_CONNECT
            return FailureReason::ConnectionRefused;
        case 12007:  // NAME_NOT_RESOLVED
            return FailureReason::NameNotResolved;
        case 12037:  // SEC_CERT_DATE_INVALID
        case 12038:  // SEC_CERT_CN_INVALID
        case 12044:  // CLIENT_AUTH_CERT_NEEDED
        case 12045:  // SEC_INVALID_CA
        case 12055:  // SEC_CERT_ERRORS
        case 12057:  // SEC_CERT_REV_FAILED
        case 12157:  // SECURITY_CHANNEL_ERROR
        case 12169:  // SEC_INVALID_CERT
        case 12170:  // SEC_CERT_REVOKED
        case 12175:  // SECURE_FAILURE / DECODING_FAILED
            return FailureReason::Tls;
        case 12156:  // REDIRECT_FAILED
            return FailureReason::TooManyRedirects;
        case 12152:  // INVALID_SERVER_RESPONSE
        case 12150:  // HEADER_NOT_FOUND
            return FailureReason::BadResponse;
        case 12030:  // CONNECTION_ERROR / CONNECTION_ABORTED
        case 12031:  // CONNECTION_RESET
        case 10053:  // WSAECONNABORTED: Wine's WinHTTP passes socket errors on as they are
        case 10054:  // WSAECONNRESET
        case 10058:  // WSAESHUTDOWN: the connection was shut down under a request given up on
            return FailureReason::CutOff;
        case 10060:  // WSAETIMEDOUT: Wine's receive time-out in the middle of a body
            return FailureReason::TimedOut;
        case 12017:  // OPERATION_CANCELLED
            return FailureReason::Aborted;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return FailureReason::TooLarge;
        default:
            return FailureReason::Other;
    }
}

}  // namespace

TransferFailure FailureOfError(std::uint32_t error, const char* library) {
    // An HRESULT of the Win32 facility carries the error number in its low word.
    const auto hresult = static_cast<HRESULT>(error);
    if (HRESULT_FACILITY(hresult) == FACILITY_WIN32 && FAILED(hresult)) {
        error = HRESULT_CODE(hresult);
    } else if (hresult == E_OUTOFMEMORY) {
        error = ERROR_OUTOFMEMORY;
    }
    return {ReasonOf(error), std::string(library) + " error " + std::to_string(error)};
}

}  // namespace tavelloq::platform::windows
