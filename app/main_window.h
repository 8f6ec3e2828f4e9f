#pragma once
// The program's only window, wired to the gallery logic.

#include <functional>

#include "app/gallery_ui.h"
#include "platform/gui/main_form.h"
#include "platform/tasks.h"
#include "platform/text_types.h"

namespace tavelloq {

struct MainWindowSettings {
    Text GalleryPageBase;
    Text GalleryImageBase;
    std::function<Text()> programFolder;  // see GalleryUi::programFolder
};

// Handler of a left double click on the address box: empties it.
void ClearAddress(const GalleryUi& ui);

class MainWindow : public platform::gui::MainForm {
  public:
    explicit MainWindow(MainWindowSettings settings);
    // Waits (processing events) until no background task runs any more, since
    // the tasks use the controls and the task group of this window.
    ~MainWindow() override;

    const GalleryUi& ui() const { return ui_; }
    platform::TaskGroup& tasks() { return tasks_; }

  private:
    platform::TaskGroup tasks_;
    GalleryUi ui_;
};

}  // namespace tavelloq
