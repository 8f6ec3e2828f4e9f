#pragma once
// What a window shows, free of any GUI toolkit: its caption, its outer rectangle
// and its controls with their kinds, places, texts, tooltips and list columns.
// The program describes its window with it (app/main_window_layout.h); each
// toolkit adapter builds a window from it (platform/gui/form.h). All texts are
// program texts (code page 936); the adapter converts them at its edge.

#include <functional>
#include <map>
#include <vector>

#include "platform/text_types.h"

namespace tavelloq::platform::gui {

// A rectangle in pixels.
struct Rectangle {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const Rectangle&, const Rectangle&) = default;
};

// The kinds of control a form can hold, each with the one user action it reports
// (see ControlActions).
enum class ControlKind {
    EditBox,     // single line; reports a left double click (which then selects nothing)
    Label,       // one line of plain text; reports nothing
    PushButton,  // reports a click
    PictureBox,  // shows image bytes (PictureBox in controls.h); reports a left button press
    ReportList,  // a list in report view, one row selected at a time; reports a left click,
                 // on release, anywhere in the list (a press on empty space drops the selection)
};

// A column of a report list: its header text and width in pixels.
struct ListColumn {
    Text title = {};
    int width = 0;

    friend bool operator==(const ListColumn&, const ListColumn&) = default;
};

struct ControlDescription {
    Text name = {};  // identifies the control in the form (ControlActions, Form's accessors)
    ControlKind kind = ControlKind::Label;
    Rectangle place = {};  // relative to the window's client area
    Text text = {};        // edit box, label and push button: the text shown at start
    Text tooltip = {};     // empty for none
    std::vector<ListColumn> columns = {};  // report list only

    friend bool operator==(const ControlDescription&, const ControlDescription&) = default;
};

struct FormDescription {
    Text caption = {};
    Rectangle outer = {};  // the window's outer rectangle (frame included) when it first shows
    std::vector<ControlDescription> controls = {};  // in tab order

    friend bool operator==(const FormDescription&, const FormDescription&) = default;
};

// The handlers of the controls' user actions, by control name; a control without
// an entry reports nothing. Every handler runs on the window thread.
using ControlActions = std::map<Text, std::function<void()>>;

}  // namespace tavelloq::platform::gui
