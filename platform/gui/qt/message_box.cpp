#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>
#include <chrono>
#include <thread>

#include "platform/gui/controls.h"
#include "platform/gui/qt/message_box.h"
#include "platform/gui/qt/toolkit_text.h"
#include "platform/gui/window_thread.h"

namespace tavelloq::platform::gui {
namespace {

// The program's message box, without owner window. The caller shows it.
QMessageBox* NewMessageBox(const Text& message) {
    auto* box = new QMessageBox(QMessageBox::Critical, QString::fromUtf8("信息："),
                                ToQString(message), QMessageBox::Ok);
    box->setObjectName(QString::fromUtf8(MessageBoxObjectName));
    return box;
}

}  // namespace

void ShowMessageBox(const Text& message) {
    if (OnWindowThread()) {
        // Modal for the whole program until dismissed; events (and queued jobs of other
        // threads) go on being processed meanwhile.
        QMessageBox* box = NewMessageBox(message);
        box->exec();
        delete box;
        return;
    }
    // From another thread: the box is shown without blocking the window, and this
    // thread waits until it is dismissed.
    Completion dismissed;
    PostToWindowThread([&message, &dismissed] {
        QMessageBox* box = NewMessageBox(message);
        box->setWindowModality(Qt::NonModal);
        QObject::connect(box, &QMessageBox::finished, box, &QObject::deleteLater);
        // Signalled once, when the box is gone however it went.
        QObject::connect(box, &QObject::destroyed, [&dismissed] { dismissed.Signal(); });
        box->show();
    });
    dismissed.Wait();
}

void WaitProcessingMessages(int milliseconds) {
    if (!OnWindowThread()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(milliseconds, 0)));
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(std::max(milliseconds, 0), &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace tavelloq::platform::gui
