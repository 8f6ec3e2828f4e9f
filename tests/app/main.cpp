// The test program of the gallery application: the window tests need the
// toolkit on the main thread, the window thread, for the whole run.

#include "tests/support/form_driver.h"

int main(int argc, char** argv) {
    return tavelloq::platform::gui::test::RunWindowTests(argc, argv);
}
