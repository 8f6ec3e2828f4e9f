// The window tests' own main: the toolkit runs on the main thread, which is the
// window thread.

#include "tests/support/form_driver.h"

int main(int argc, char** argv) {
    return tavelloq::platform::gui::test::RunWindowTests(argc, argv);
}
