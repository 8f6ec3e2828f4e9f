// The test program's own main: the window tests need a QApplication on the main
// thread, which is the window thread.

#include <gtest/gtest.h>

#include <QApplication>

#include "platform/gui/window_thread.h"

int main(int argc, char** argv) {
    // Test discovery runs this program outside ctest's environment.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    tavelloq::platform::gui::InstallWindowThread();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
