// The program's message boxes, shown from the window thread and from others.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/gui/controls.h"
#include "tests/gui/sample_form.h"
#include "tests/support/form_driver.h"

namespace tavelloq::platform::gui {
namespace {

using test::Gbk;
using test::OpenMessageBoxes;

// Holds the traits shared by the program's boxes, whichever thread asks for them: fixed caption,
// error icon, a single OK button and no owner. The message is passed as UTF-8 and compared in GBK.
void ExpectProgramBox(const test::MessageBoxSight& box, const char* utf8Message) {
    EXPECT_EQ(box.caption, Gbk("信息："));
    EXPECT_EQ(box.text, Gbk(utf8Message));
    EXPECT_TRUE(box.errorIcon);
    EXPECT_TRUE(box.okButton);
    EXPECT_EQ(box.buttons, 1);
    EXPECT_FALSE(box.owned);
}

TEST(MessageBoxTest, OnTheWindowThreadItIsModalUntilDismissed) {
    test::SampleForm form;
    bool seen = false;
    // Must be scheduled before `ShowMessageBox`, which does not return on this thread until the
    // box is dismissed. The lambda runs from inside that call and presses the button that ends it.
    test::RunLater(50, [&] {
        const std::vector<test::MessageBoxSight> boxes = OpenMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        // Set after the assertion, which leaves only the lambda when it fails, so the test body
        // can tell that the box was really looked at.
        seen = true;
        ExpectProgramBox(boxes.front(), "网页访问时出现错误");
        EXPECT_FALSE(form.driver().TakesInput());
        test::PressOkInMessageBoxes();
    });
    ShowMessageBox(Gbk("网页访问时出现错误"));
    EXPECT_TRUE(seen);
    EXPECT_TRUE(OpenMessageBoxes().empty());
    EXPECT_TRUE(form.driver().TakesInput());
}

TEST(MessageBoxTest, FromAnotherThreadTheWindowStaysUsableUntilDismissed) {
    test::SampleForm form;
    // Atomic because the task writes it while the window thread polls it.
    std::atomic<bool> returned{false};
    std::thread task([&] {
        ShowMessageBox(Gbk("已经是最后一张图片了"));
        returned = true;
    });

    // The window thread has to keep handling events here for the box to appear; the 10 seconds are
    // only an upper limit.
    ASSERT_TRUE(test::RunEventsUntil([] { return OpenMessageBoxes().size() == 1; }, 10000));
    ExpectProgramBox(OpenMessageBoxes().front(), "已经是最后一张图片了");
    EXPECT_TRUE(form.driver().TakesInput());

    // The window takes input and its controls work while the box is open.
    form.addressBox().SetText("");
    // The sample's edit box starts with a text of its own, so it was emptied first and must now
    // hold just what is typed.
    form.driver().Type(Gbk(test::EditName), "3186");
    EXPECT_EQ(form.addressBox().GetText(), "3186");
    // The condition is never true, so events run for the full 100 ms, time enough for a call that
    // does not wait to show itself.
    test::RunEventsUntil([] { return false; }, 100);
    EXPECT_FALSE(returned);

    test::PressOkInMessageBoxes();
    EXPECT_TRUE(test::RunEventsUntil([&] { return returned.load(); }, 10000));
    // Joined only once the call has returned, since a join stops this thread from handling the
    // events the task relies on.
    task.join();
    EXPECT_TRUE(test::RunEventsUntil([] { return OpenMessageBoxes().empty(); }, 10000));
}

// No form exists here, so a box needs no window of the program, and closing it must count as an
// answer just as OK does.
TEST(MessageBoxTest, ClosingTheBoxAlsoReleasesTheWaitingThread) {
    std::atomic<bool> returned{false};
    std::thread task([&] {
        ShowMessageBox("x");
        returned = true;
    });
    ASSERT_TRUE(test::RunEventsUntil([] { return OpenMessageBoxes().size() == 1; }, 10000));
    test::CloseMessageBoxes();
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
    // The limit is 10 ms below the requested 300, which leaves room for timer rounding.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(290));
    // Read before the join, so the other thread's `SetText` must have finished during the wait
    // itself.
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
