#pragma once

namespace tavelloq::test_support {

// Whether the program runs under Wine (always false outside Windows builds).
bool RunningUnderWine();

}  // namespace tavelloq::test_support
