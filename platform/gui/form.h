#pragma once
// A window built from a FormDescription by the toolkit adapter, as the program's
// logic sees it: free of any toolkit header. Create, show and destroy a form on
// the window thread; its control handles (controls.h) may be used from any
// thread.

#include <memory>

#include "platform/gui/controls.h"
#include "platform/gui/form_description.h"
#include "platform/text_types.h"

namespace tavelloq::platform::gui {

class Form {
  public:
    virtual ~Form() = default;

    virtual void Show() = 0;

    // Handles of the window and of its controls by name. A name the form does not
    // hold, or a control of another kind, gives a handle whose operations do
    // nothing (reads give empty results), like a control that is gone.
    virtual Window window() = 0;
    virtual EditBox editBox(const Text& name) = 0;
    virtual ListView listView(const Text& name) = 0;
    virtual PictureBox pictureBox(const Text& name) = 0;
};

// Builds the window with its controls, hidden. Call it on the thread that runs the
// toolkit's event loop, once the toolkit is up (RunWindowApplication in
// application.h does both); that thread becomes the window thread.
std::unique_ptr<Form> CreateForm(const FormDescription& description, ControlActions actions);

}  // namespace tavelloq::platform::gui
