#pragma once
// How a program ends when it cannot go on (a crash, an exception nobody caught,
// memory that ran out): never with the exit code of success. Call it first in main().

namespace tavelloq::platform {

// Makes every abnormal end of the process report a failure to whoever started it.
// A debugger present at the fault still sees it first.
void EndAbnormallyWithAFailureCode();

}  // namespace tavelloq::platform
