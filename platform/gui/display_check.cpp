/*
 * Decides from environment variables and a trial connection to the X server whether a window can
 * be shown, and words the refusal when it cannot. With QT_QPA_PLATFORM unset or empty, X11 is
 * tried and then Wayland; otherwise the first listed platform that can work ends the search with
 * an empty result. Nothing is cached, so a later call looks again.
 */
#include "platform/gui/display_check.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>

namespace tavelloq::platform::gui {
namespace {

constexpr char WhatToDo[] = "use scripts/run.sh --xvfb, or set DISPLAY";

// An unset variable and an empty one both give an empty view. The view points into the environment
// itself, so it must not outlive a change to that variable.
std::string_view Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string_view() : std::string_view(value);
}

// Connects to the X server once and lets go again: the only sure test that it is there.
bool XServerAnswers() {
    if (Environment("DISPLAY").empty()) {
        return false;
    }
    // xcb_connect never returns null: a failed attempt also gives an object, which must be tested
    // for an error before xcb_disconnect frees it.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

// Unlike the X11 test this makes no connection; a set variable is enough.
bool WaylandOffered() {
    return !Environment("WAYLAND_DISPLAY").empty();
}

std::string Refusal() {
    const std::string_view display = Environment("DISPLAY");
    if (display.empty()) {
        return "tavelloq: no display (DISPLAY is not set): " + std::string(WhatToDo);
    }
    return "tavelloq: no display (cannot connect to DISPLAY=" + std::string(display) +
           "): " + WhatToDo;
}

}  // namespace

std::string MissingDisplay() {
    std::string_view platforms = Environment("QT_QPA_PLATFORM");
    if (platforms.empty()) {
        return XServerAnswers() || WaylandOffered() ? std::string() : Refusal();
    }
    // "name:options;name:options": the toolkit tries them in order.
    while (!platforms.empty()) {
        const size_t end = platforms.find(';');
        const std::string_view entry = platforms.substr(0, end);
        // "wayland;xcb:opt" leaves "xcb:opt" for the next round, whose name is "xcb"; after the
        // last entry the empty rest ends the loop.
        platforms = end == std::string_view::npos ? std::string_view() : platforms.substr(end + 1);
        const std::string_view name = entry.substr(0, entry.find(':'));
        if (name == "xcb") {
            if (XServerAnswers()) {
                return {};
            }
        } else if (name.starts_with("wayland")) {
            if (WaylandOffered()) {
                return {};
            }
        } else if (!name.empty()) {
            return {};  // offscreen, minimal, vnc, eglfs, ...: no display server needed
        }
    }
    return Refusal();
}

}  // namespace tavelloq::platform::gui
