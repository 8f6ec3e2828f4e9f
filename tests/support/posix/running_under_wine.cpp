#include "tests/support/wine.h"

namespace tavelloq::test_support {

bool RunningUnderWine() {
    return false;
}

}  // namespace tavelloq::test_support
