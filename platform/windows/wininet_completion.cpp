#include "platform/windows/wininet_completion.h"

#include <algorithm>

namespace tavelloq::platform::windows {

RequestCompletion* RequestCompletion::Create() {
    HANDLE completed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    return completed != nullptr ? new RequestCompletion(completed) : nullptr;
}

RequestCompletion::~RequestCompletion() {
    ::CloseHandle(completed_);
}

void RequestCompletion::Release() {
    if (owners_.fetch_sub(1) == 1) {
        delete this;
    }
}

// The event may still be set by an earlier operation: a wait it ends early
// finds `done_` false and waits again.
void RequestCompletion::Begin() {
    const std::lock_guard lock(mutex_);
    done_ = false;
}

bool RequestCompletion::Wait(std::chrono::milliseconds slice, INTERNET_ASYNC_RESULT* result) {
    WaitForSingleObject(completed_, static_cast<DWORD>(std::max<long long>(slice.count(), 0)));
    const std::lock_guard lock(mutex_);
    if (done_) {
        *result = result_;
    }
    return done_;
}

void RequestCompletion::Complete(const INTERNET_ASYNC_RESULT& result) {
    {
        const std::lock_guard lock(mutex_);
        result_ = result;
        done_ = true;
    }
    SetEvent(completed_);
}

void RequestCompletion::HandleClosing() {
    {
        const std::lock_guard lock(mutex_);
        handleClosing_ = true;
    }
    handleClosed_.notify_all();
}

bool RequestCompletion::WaitForHandleClosing(std::chrono::milliseconds patience) {
    std::unique_lock lock(mutex_);
    return handleClosed_.wait_for(lock, patience, [this] { return handleClosing_; });
}

// Runs on WinINet's threads as well as the caller's. Only the request handles
// carry a context; the others' callbacks are not delivered.
void CALLBACK RequestCompletion::OnStatus(HINTERNET /*handle*/, DWORD_PTR context, DWORD status,
                                          void* info, DWORD infoLength) {
    auto* completion = reinterpret_cast<RequestCompletion*>(context);
    if (completion == nullptr) {
        return;
    }
    if (status == INTERNET_STATUS_REQUEST_COMPLETE && info != nullptr &&
        infoLength >= sizeof(INTERNET_ASYNC_RESULT)) {
        completion->Complete(*static_cast<const INTERNET_ASYNC_RESULT*>(info));
    } else if (status == INTERNET_STATUS_CONNECTED_TO_SERVER) {
        completion->connected_.store(true);
    } else if (status == INTERNET_STATUS_CLOSING_CONNECTION ||
               status == INTERNET_STATUS_CONNECTION_CLOSED) {
        completion->connectionClosed_.store(true);
    } else if (status == INTERNET_STATUS_HANDLE_CLOSING) {
        completion->HandleClosing();
        completion->Release();  // the handle's last callback
    }
}

}  // namespace tavelloq::platform::windows
