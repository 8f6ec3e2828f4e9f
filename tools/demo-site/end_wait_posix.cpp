#include <pthread.h>
#include <signal.h>

#include "tools/demo-site/end_wait.h"

namespace tavelloq::demo {
namespace {

sigset_t EndSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    return signals;
}

}  // namespace

void PrepareForEnd() {
    // Blocked in every thread (they inherit the mask), taken synchronously by the wait.
    const sigset_t signals = EndSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void WaitForEnd() {
    const sigset_t signals = EndSignals();
    int received = 0;
    sigwait(&signals, &received);
}

}  // namespace tavelloq::demo
