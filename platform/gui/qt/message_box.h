#pragma once
// Window-side details of the program's message boxes.

namespace tavelloq::platform::gui {

// The object name of every message box the program shows (tests find them by it).
inline constexpr char MessageBoxObjectName[] = "tavelloqMessageBox";

}  // namespace tavelloq::platform::gui
