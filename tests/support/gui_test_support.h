#pragma once
// Helpers of the window tests: images, running events, the open message boxes.

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QColor>
#include <QEventLoop>
#include <QImage>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "platform/codepage.h"
#include "platform/gui/qt/message_box.h"
#include "platform/text_types.h"

namespace tavelloq::platform::gui::test {

inline Text Gbk(const char* utf8) {
    return Utf8ToGbk(utf8);
}

// A small JPEG of one colour.
inline Bytes MakeJpeg(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return Bytes(data.constData(), static_cast<size_t>(data.size()));
}

// Runs the window thread's event loop until `done` holds or `timeoutMs` has passed;
// true when it holds. Unlike QTest::qWaitFor it does not sleep between rounds, so
// calls of other threads are carried out as fast as they come.
inline bool RunEventsUntil(const std::function<bool()>& done, int timeoutMs = 30000) {
    if (done()) {
        return true;
    }
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
        }
    });
    poll.start(1);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// The program's message boxes that are open now.
inline QList<QMessageBox*> OpenMessageBoxes() {
    QList<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box != nullptr && box->isVisible() &&
            box->objectName() == QString::fromUtf8(MessageBoxObjectName)) {
            boxes.append(box);
        }
    }
    return boxes;
}

}  // namespace tavelloq::platform::gui::test
