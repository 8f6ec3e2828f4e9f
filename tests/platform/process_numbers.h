#pragma once
// Process numbers as the temporary file names of WriteWholeFile hold them.

#include <string>

namespace tavelloq::test_support {

std::string ThisProcessNumber();
// The number of a process that has just ended (a child started and waited for);
// empty when none could be started.
std::string EndedProcessNumber();

}  // namespace tavelloq::test_support
