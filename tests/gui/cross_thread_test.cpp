// Many threads use the controls at once while the window thread processes
// events and shows a modal box; run it under the thread sanitizer too.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "platform/gui/window_thread.h"
#include "tests/gui/sample_form.h"
#include "tests/support/form_driver.h"

namespace tavelloq::platform::gui {
namespace {

using test::MakeJpeg;

TEST(CrossThreadTest, ManyThreadsUseTheControlsWhileTheWindowThreadShowsAModalBox) {
    test::SampleForm form;
    constexpr int Threads = 8;
    constexpr int Rounds = 60;

    std::vector<Bytes> pictures;
    for (int t = 0; t < Threads; ++t) {
        pictures.push_back(MakeJpeg(8 + t, 8, {.red = 30 * t, .green = 200, .blue = 250 - 30 * t}));
    }
    std::set<Bytes> knownPictures(pictures.begin(), pictures.end());

    std::atomic<int> finished{0};
    std::atomic<int> callsDone{0};
    std::atomic<int> rowsAppended{0};
    std::atomic<bool> modalPhaseOver{false};
    std::atomic<int> badReads{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            Text id = "t";
            id += std::to_string(t);  // not "t" + ...: a false -Wrestrict of GCC 12 at -O3
            // At least Rounds rounds, and on until the modal box has come and gone.
            for (int i = 0; i < Rounds || !modalPhaseOver; ++i) {
                ListView list = form.pageList();
                const int row = list.AppendRow();
                list.SetCellText(row, 0, id);
                list.SetCellText(row, 1, id + "-" + std::to_string(i));
                if (list.CellText(row, 0) != id) {
                    ++badReads;
                }
                list.SelectRow(row);
                if (list.SelectedRow() < 0 || list.RowCount() <= row) {
                    ++badReads;
                }
                form.picture().SetPicture(pictures[t]);
                if (knownPictures.count(form.picture().Picture()) == 0) {
                    ++badReads;
                }
                form.window().SetCaption(id);
                if (form.window().Caption().empty()) {
                    ++badReads;
                }
                form.addressBox().SetText(id);
                if (form.addressBox().GetText().empty()) {
                    ++badReads;
                }
                callsDone.fetch_add(12);
                ++rowsAppended;
            }
            ++finished;
        });
    }

    // Part of the time the window thread sits in a modal box; the threads go on
    // meanwhile, since the box's own loop carries out their calls. The box stays
    // at least 300 ms, and on until a round of calls has gone through it (or
    // 20 s have passed): on a loaded machine under Wine one round of all the
    // threads can take longer than 300 ms.
    int callsWhileModal = -1;
    test::RunLater(20, [&] {
        const int before = callsDone.load();
        const auto shown = std::chrono::steady_clock::now();
        std::function<void()> closeWhenCalled;
        closeWhenCalled = [&, before, shown] {
            const auto open = std::chrono::steady_clock::now() - shown;
            if (callsDone.load() == before && open < std::chrono::seconds(20)) {
                test::RunLater(20, closeWhenCalled);
                return;
            }
            callsWhileModal = callsDone.load() - before;
            test::PressOkInMessageBoxes();
            modalPhaseOver = true;
        };
        test::RunLater(300, closeWhenCalled);
        ShowMessageBox("busy");
    });

    // Generous: under Wine, with other test programs beside it, a list operation
    // takes milliseconds.
    EXPECT_TRUE(test::RunEventsUntil([&] { return finished.load() == Threads; }, 120000));
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(badReads.load(), 0);
    EXPECT_GT(callsWhileModal, 0);
    const int rows = rowsAppended.load();
    EXPECT_GE(rows, Threads * Rounds);
    EXPECT_EQ(form.pageList().RowCount(), rows);

    // Every row holds what the thread that appended it wrote.
    std::set<Text> seen;
    for (int row = 0; row < rows; ++row) {
        const Text id = form.pageList().CellText(row, 0);
        const Text entry = form.pageList().CellText(row, 1);
        EXPECT_EQ(entry.rfind(id + "-", 0), 0u) << row;
        seen.insert(entry);
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(rows));
}

TEST(CrossThreadTest, CallsWaitWhileTheWindowThreadIsBusyAndFinishAfterwards) {
    test::SampleForm form;
    std::atomic<bool> done{false};
    std::thread task([&] {
        form.window().SetCaption("from a task");
        done = true;
    });
    // A blocking piece of work on the window thread, like a page request.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(done);
    EXPECT_TRUE(test::RunEventsUntil([&] { return done.load(); }, 10000));
    task.join();
    EXPECT_EQ(form.window().Caption(), "from a task");
}

TEST(CrossThreadTest, ControlsOfAWindowThatIsGoneGiveEmptyResults) {
    auto form = std::make_unique<test::SampleForm>();
    ListView list = form->pageList();
    PictureBox picture = form->picture();
    Window window = form->window();
    EditBox edit = form->addressBox();
    list.AppendRow();
    form.reset();

    auto results = std::async(std::launch::async, [&] {
        list.SetCellText(0, 0, "x");
        picture.SetPicture("bytes");
        window.SetCaption("c");
        edit.SetText("e");
        return list.RowCount() + list.SelectedRow() + list.AppendRow() +
               static_cast<int>(list.CellText(0, 0).size() + picture.Picture().size() +
                                window.Caption().size() + edit.GetText().size());
    });
    ASSERT_TRUE(test::RunEventsUntil(
        [&] { return results.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        10000));
    EXPECT_EQ(results.get(), 0 - 1 - 1);
}

}  // namespace
}  // namespace tavelloq::platform::gui
