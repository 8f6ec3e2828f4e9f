#pragma once
// The Qt side of a form: a top-level widget built from a FormDescription. Only
// the adapter and its tests see this header; the program uses form.h.

#include <QWidget>
#include <map>
#include <memory>

#include "platform/gui/form.h"
#include "platform/gui/form_description.h"

namespace tavelloq::platform::gui {

struct ControlImpl;

class FormWidget : public QWidget, public Form {
  public:
    FormWidget(const FormDescription& description, ControlActions actions);

    void Show() override { show(); }
    Window window() override;
    EditBox editBox(const Text& name) override;
    ListView listView(const Text& name) override;
    PictureBox pictureBox(const Text& name) override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QWidget* NewControl(const ControlDescription& control);
    std::shared_ptr<ControlImpl> Control(const Text& name) const;
    std::function<void()> Action(const Text& name) const;

    const Rectangle outer_;
    const ControlActions actions_;
    std::shared_ptr<ControlImpl> window_;
    std::map<Text, std::shared_ptr<ControlImpl>> controls_;
    bool frameFitted_ = false;
};

// The widget of a form that CreateForm made.
QWidget& WidgetOf(Form& form);

}  // namespace tavelloq::platform::gui
