#pragma once
// The failure reasons of platform/http_transfer.h for the error numbers of
// WinHTTP and WinINet (both use the same numbers for the same failures).
// Internal to the Windows backend.

#include <cstdint>

#include "platform/http_transfer.h"

namespace tavelloq::platform::windows {

// `error` is a Win32 error number (12xxx for WinHTTP and WinINet) or an HRESULT
// that carries one; `library` names it in the message ("WinHTTP", "WinINet").
TransferFailure FailureOfError(std::uint32_t error, const char* library);

}  // namespace tavelloq::platform::windows
