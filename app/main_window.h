#pragma once
// The program's only window, wired to the gallery logic.

#include <functional>
#include <memory>
#include <string>

#include "app/gallery_ui.h"
#include "platform/gui/controls.h"
#include "platform/gui/form.h"
#include "platform/tasks.h"
#include "platform/text_types.h"

namespace tavelloq {

struct MainWindowLayout;

struct MainWindowSettings {
    SiteHosts hosts;
    std::function<std::string()> programFolder;  // see GalleryUi::programFolder
};

// Handler of a left double click on the address box: empties it.
void ClearAddress(const GalleryUi& ui);

// The window built from MainWindowLayoutFor (main_window_layout.h), hidden until
// form().Show(), with each control's action bound to its routine. Create and
// destroy it on the window thread.
class MainWindow {
  public:
    explicit MainWindow(MainWindowSettings settings);
    // Waits (processing events) until no background task runs any more, since
    // the tasks use the controls and the task group of this window.
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    platform::gui::Form& form() { return *form_; }
    const GalleryUi& ui() const { return ui_; }
    platform::TaskGroup& tasks() { return tasks_; }

  private:
    MainWindow(const MainWindowLayout& layout, MainWindowSettings&& settings);

    platform::TaskGroup tasks_;
    std::unique_ptr<platform::gui::Form> form_;
    platform::gui::Window window_;
    platform::gui::EditBox addressBox_;
    platform::gui::ListView pageList_;
    platform::gui::PictureBox picture_;
    GalleryUi ui_;
};

}  // namespace tavelloq
