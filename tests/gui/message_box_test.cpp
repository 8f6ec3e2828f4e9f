// The program's message boxes, shown from the window thread and from others.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <thread>

#include "platform/gui/controls.h"
#include "tests/gui/sample_form.h"
#include "tests/support/gui_test_support.h"

namespace tavelloq::platform::gui {
namespace {

using test::Gbk;
using test::OpenMessageBoxes;

void ExpectProgramBox(QMessageBox* box, const char* utf8Message) {
    EXPECT_EQ(box->windowTitle(), QString::fromUtf8("信息："));
    EXPECT_EQ(box->text(), QString::fromUtf8(utf8Message));
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    EXPECT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->parentWidget(), nullptr);
}

TEST(MessageBoxTest, OnTheWindowThreadItIsModalUntilDismissed) {
    test::SampleForm form;
    form.show();
    bool seen = false;
    QTimer::singleShot(50, [&] {
        const QList<QMessageBox*> boxes = OpenMessageBoxes();
        ASSERT_EQ(boxes.size(), 1);
        seen = true;
        ExpectProgramBox(boxes.first(), "网页访问时出现错误");
        EXPECT_EQ(QApplication::activeModalWidget(), boxes.first());
        boxes.first()->button(QMessageBox::Ok)->click();
    });
    ShowMessageBox(Gbk("网页访问时出现错误"));
    EXPECT_TRUE(seen);
    EXPECT_TRUE(OpenMessageBoxes().isEmpty());
}

TEST(MessageBoxTest, FromAnotherThreadTheWindowStaysUsableUntilDismissed) {
    test::SampleForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    std::atomic<bool> returned{false};
    std::thread task([&] {
        ShowMessageBox(Gbk("已经是最后一张图片了"));
        returned = true;
    });

    ASSERT_TRUE(test::RunEventsUntil([] { return OpenMessageBoxes().size() == 1; }, 10000));
    QMessageBox* box = OpenMessageBoxes().first();
    ExpectProgramBox(box, "已经是最后一张图片了");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(box->isModal());

    // The window takes input and its controls work while the box is open.
    auto* edit = form.findChild<QLineEdit*>(QString::fromUtf8(test::EditName));
    ASSERT_NE(edit, nullptr);
    edit->clear();
    QTest::keyClicks(edit, "3186");
    EXPECT_EQ(form.addressBox().GetText(), "3186");
    QTest::qWait(100);
    EXPECT_FALSE(returned);

    box->button(QMessageBox::Ok)->click();
    EXPECT_TRUE(test::RunEventsUntil([&] { return returned.load(); }, 10000));
    task.join();
    EXPECT_TRUE(OpenMessageBoxes().isEmpty());
}

TEST(MessageBoxTest, ClosingTheBoxAlsoReleasesTheWaitingThread) {
    std::atomic<bool> returned{false};
    std::thread task([&] {
        ShowMessageBox("x");
        returned = true;
    });
    ASSERT_TRUE(test::RunEventsUntil([] { return OpenMessageBoxes().size() == 1; }, 10000));
    OpenMessageBoxes().first()->close();
    EXPECT_TRUE(test::RunEventsUntil([&] { return returned.load(); }, 10000));
    task.join();
}

TEST(WaitProcessingMessagesTest, WindowThreadServesOtherThreadsWhileWaiting) {
    test::SampleForm form;
    std::atomic<bool> done{false};
    std::thread task([&] {
        form.addressBox().SetText("set from a task");
        done = true;
    });
    const auto start = std::chrono::steady_clock::now();
    WaitProcessingMessages(300);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(290));
    EXPECT_TRUE(done);
    task.join();
    EXPECT_EQ(form.addressBox().GetText(), "set from a task");

    // Elsewhere it is a plain wait.
    std::thread([] {
        const auto begin = std::chrono::steady_clock::now();
        WaitProcessingMessages(50);
        EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(50));
    }).join();
}

}  // namespace
}  // namespace tavelloq::platform::gui
