#pragma once
// WinINet's asynchronous mode under the handle API's synchronous calls. A
// session opened with INTERNET_FLAG_ASYNC hands an operation that would block
// to threads of its own (the call fails with ERROR_IO_PENDING) and tells its
// end through the session's status callback (INTERNET_STATUS_REQUEST_COMPLETE),
// so that the calling thread waits in slices and looks at the request's
// deadline and its wait hook between them. Internal to the Windows backend.

#include <windows.h>
#include <wininet.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace tavelloq::platform::windows {

// One request's side of the status callback, given to WinINet as the request
// handle's context value. WinINet may go on with an operation after the
// caller stopped waiting for it, even after the request handle was closed, up
// to the handle's last callback (INTERNET_STATUS_HANDLE_CLOSING). So whatever
// an operation uses or writes (the header block and body that go out, the
// piece read, the count of bytes available) lives here, and this lives until
// both the request and WinINet are done with it.
class RequestCompletion {
  public:
    // Owned by the caller, who gives it up with Release(); nullptr when no
    // event can be made.
    static RequestCompletion* Create();

    // Before the request handle is opened with Context(): WinINet becomes an
    // owner too, until its INTERNET_STATUS_HANDLE_CLOSING. When the handle
    // cannot be opened WinINet may or may not have said so; its share is then
    // left alive rather than risk freeing it twice.
    void ShareWithWinInet() { owners_.fetch_add(1); }
    DWORD_PTR Context() { return reinterpret_cast<DWORD_PTR>(this); }
    void Release();

    // Before an operation that may complete later starts.
    void Begin();
    // Waits at most `slice` for the operation to complete; true when it has,
    // with WinINet's result in `*result`.
    bool Wait(std::chrono::milliseconds slice, INTERNET_ASYNC_RESULT* result);

    // Whether WinINet closed the request's connection to the server (rather
    // than keeping it for another request) since ForgetConnectionClosing(), as
    // its callbacks told; and a wait of at most `patience` for the request
    // handle's last callback, true once it has come.
    void ForgetConnectionClosing() { connectionClosed_.store(false); }
    bool ConnectionClosed() const { return connectionClosed_.load(); }
    bool WaitForHandleClosing(std::chrono::milliseconds patience);
    // Whether WinINet made a new connection to the server for this request,
    // as its callbacks told (a kept connection taken from its pool tells none).
    bool Connected() const { return connected_.load(); }

    // The status callback of every session of the handle API.
    static void CALLBACK OnStatus(HINTERNET handle, DWORD_PTR context, DWORD status, void* info,
                                  DWORD infoLength);

    // What the operations under way use.
    std::string headers;
    std::string body;
    std::vector<char> piece;
    DWORD count = 0;  // bytes available, or bytes read into `piece`

  private:
    explicit RequestCompletion(HANDLE completed) : completed_(completed) {}
    ~RequestCompletion();
    RequestCompletion(const RequestCompletion&) = delete;
    RequestCompletion& operator=(const RequestCompletion&) = delete;

    void Complete(const INTERNET_ASYNC_RESULT& result);

    void HandleClosing();

    HANDLE completed_;  // an auto-reset event, set when an operation completes
    std::mutex mutex_;
    std::condition_variable handleClosed_;
    bool done_ = false;
    bool handleClosing_ = false;
    std::atomic<bool> connectionClosed_{false};
    std::atomic<bool> connected_{false};
    INTERNET_ASYNC_RESULT result_{};
    std::atomic<int> owners_{1};
};

}  // namespace tavelloq::platform::windows
