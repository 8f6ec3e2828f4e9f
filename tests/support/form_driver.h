#pragma once
// The window tests' view of a form as its user has it, through the toolkit
// itself (Qt's widgets on Linux, the native controls on Windows): what each
// control shows, and the mouse and keys acting on it. The same tests thus check
// either toolkit's window against the description it was built from. Free of
// any toolkit header; tests/support/qt/ and tests/support/win32/ implement it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/form.h"
#include "platform/gui/form_description.h"
#include "platform/text_types.h"
#include "tests/support/image_samples.h"

namespace tavelloq::platform::gui::test {

// Program texts from UTF-8 source text.
Text Gbk(const char* utf8);

// The images of tests/support/image_samples.h, as the window tests name them.
using test_support::MakeJpeg;
using test_support::MakeNoiseImage;
using test_support::Rgb;

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// What a control shows, read from the toolkit.
struct ControlSight {
    bool found = false;
    ControlKind kind = ControlKind::Label;
    bool childOfWindow = false;  // a direct child of the form's window
    Rectangle place;             // relative to the window's client area
    bool visible = false;
    Text text;                        // edit box, label, push button
    Text tooltip;                     // empty for none
    std::vector<ListColumn> columns;  // report list
    bool singleRowSelection = false;  // report list: one row at a time, whole rows
    bool plainOneLine = false;        // label: no markup, no mnemonic, no wrapping
};

class FormDriver {
  public:
    explicit FormDriver(Form& form);
    ~FormDriver();
    FormDriver(const FormDriver&) = delete;
    FormDriver& operator=(const FormDriver&) = delete;

    // Waits until the window shows on the screen (also the first time).
    bool WaitUntilShown();
    Text Caption() const;
    bool Visible() const;
    Rectangle OuterRectangle() const;  // frame included
    // False while a modal box keeps the window from taking input.
    bool TakesInput() const;
    int ControlCount() const;  // the form's own controls (not their inner parts)
    ControlSight Control(const Text& name) const;

    // The mouse on a control, at its centre unless said otherwise; each returns
    // once the toolkit has handled it.
    void Click(const Text& name);
    void RightClick(const Text& name);
    void DoubleClick(const Text& name);
    void Press(const Text& name);
    void Release(const Text& name);
    // On a report list: in the middle of a row (scrolled into view first), or on
    // the empty space below the last row.
    void PressRow(const Text& name, int row);
    void ReleaseRow(const Text& name, int row);
    void ClickRow(const Text& name, int row);
    void ClickBelowRows(const Text& name);
    void RightClickRow(const Text& name, int row);
    // Keys typed into an edit box (ASCII).
    void Type(const Text& name, const std::string& ascii);

    // A report list as shown: each row's cell texts, and the selected row (-1 for none).
    std::vector<std::vector<Text>> Rows(const Text& name) const;
    int SelectedRow(const Text& name) const;

    // A picture box: the size of the image as painted (0 by 0 when blank), and a
    // pixel of what it paints, relative to its client area.
    Size ShownImageSize(const Text& name) const;
    Rgb PaintedPixel(const Text& name, int x, int y) const;
    Size ClientSize(const Text& name) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The program's message boxes that are open now, on any thread.
struct MessageBoxSight {
    Text caption;
    Text text;
    bool errorIcon = false;
    int buttons = 0;
    bool okButton = false;
    bool owned = false;  // has an owner window
};
std::vector<MessageBoxSight> OpenMessageBoxes();
// Presses OK in every open box / closes every open box by its window's close.
void PressOkInMessageBoxes();
void CloseMessageBoxes();
// Reads every open box and presses its OK; gives what the boxes showed.
std::vector<MessageBoxSight> DismissMessageBoxes();

// Runs the window thread's events until `done` holds or `timeoutMs` has passed;
// true when it holds. Calls of other threads are carried out meanwhile.
bool RunEventsUntil(const std::function<bool()>& done, int timeoutMs = 30000);
// Runs `job` on the window thread from its event loop (whichever loop runs then,
// a modal box's too) once `milliseconds` have passed.
void RunLater(int milliseconds, std::function<void()> job);

// The window tests' main(): starts the toolkit on the main thread (the window
// thread) and runs the tests.
int RunWindowTests(int argc, char** argv);

}  // namespace tavelloq::platform::gui::test
