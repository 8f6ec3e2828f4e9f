// On POSIX systems an abnormal end already reports itself: a fault, abort()
// (what an uncaught exception, std::bad_alloc included, comes to) and the kernel's
// out-of-memory kill end the process by a signal, which no parent takes for
// success. Nothing to install.

#include "platform/abnormal_end.h"

namespace tavelloq::platform {

void EndAbnormallyWithAFailureCode() {}

}  // namespace tavelloq::platform
