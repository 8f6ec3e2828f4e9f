#include "platform/gui/application.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/gui/display_check.h"
#include "platform/gui/qt/form.h"
#include "platform/gui/qt/prompt_close.h"
#include "platform/gui/qt/session_environment.h"
#include "platform/gui/window_thread.h"

namespace tavelloq::platform::gui {

namespace {

// The identity's names are ASCII, as desktop entries and icon names are.
QString AsciiName(std::string_view name) {
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// The theme's icon of that name, else the one built into the program: every size in
// its resource folder :/built-in-icons/NAME/.
QIcon ProgramIcon(const QString& name) {
    QIcon builtIn;
    for (const QFileInfo& file :
         QDir(QStringLiteral(":/built-in-icons/") + name).entryInfoList(QDir::Files)) {
        builtIn.addPixmap(QPixmap(file.filePath()));
    }
    return QIcon::fromTheme(name, builtIn);
}

}  // namespace

void RunWindowApplication(int argc, char** argv, const std::function<Form&()>& createWindow,
                          const ProgramIdentity& identity) {
    // Without a display Qt would abort with a message that does not say what to do.
    if (const std::string missing = MissingDisplay(argc, argv); !missing.empty()) {
        std::fprintf(stderr, "%s\n", missing.c_str());
        std::exit(1);
    }
    ProvideRuntimeFolder();
    QApplication application(argc, argv);
    InstallWindowThread();
    if (!identity.desktopEntry.empty()) {
        QGuiApplication::setDesktopFileName(AsciiName(identity.desktopEntry));
    }
    if (!identity.iconName.empty()) {
        QApplication::setWindowIcon(ProgramIcon(AsciiName(identity.iconName)));
    }

    Form& form = createWindow();
    // A close ends the program at once, also while a message box is open or a load
    // on this thread waits for its page.
    EndProgramWhenClosed(WidgetOf(form));
    const WindowEventsDuringRequests windowEventsDuringRequests;
    form.Show();
    EndProgramWhenWindowDestroyed(WidgetOf(form).winId());
    // Its code is not 0 only when the loop was ended as a failure.
    const int exitCode = QApplication::exec();

    // Background tasks may still be running and using the window and whatever else
    // the program gave them: end the process here instead of destroying anything.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

}  // namespace tavelloq::platform::gui
