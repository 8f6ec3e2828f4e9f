/*
 * Finds out, before the toolkit starts, whether it will have a display to open its window on.
 * MissingDisplay collects the user's choice of platform and display, tests the candidates in order
 * and returns an empty string at the first usable one, or else a message for the user. X is tested
 * by a real connection, Wayland by its environment variable alone.
 */
#include "platform/gui/display_check.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace tavelloq::platform::gui {
namespace {

constexpr char WhatToDo[] =
    "start it in a desktop session, or on a virtual display with xvfb-run (xvfb-run -a tavelloq)";

std::string_view Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string_view() : std::string_view(value);
}

// What the toolkit takes from the command line before the environment: "-platform
// NAME" and "-display NAME" (also with two dashes).
struct Choice {
    // Both are views into the environment or argv, so neither may change while a Choice is in use.
    std::string_view platforms;
    std::string_view display;
};

Choice ChoiceOf(int argc, char** argv) {
    Choice choice{Environment("QT_QPA_PLATFORM"), Environment("DISPLAY")};
    // An option in last place has no value and is ignored. Taking a value also steps over it, and
    // a repeated option overrides the earlier one: "--platform offscreen" loses one dash and sets
    // platforms to "offscreen".
    for (int i = 1; i + 1 < argc; ++i) {
        std::string_view option = argv[i];
        if (option.starts_with("--")) {
            option.remove_prefix(1);
        }
        if (option == "-platform") {
            choice.platforms = argv[++i];
        } else if (option == "-display") {
            choice.display = argv[++i];
        }
    }
    return choice;
}

// Connects to the X server once and lets go again: the only sure test that it is there.
bool XServerAnswers(std::string_view display) {
    if (display.empty()) {
        return false;
    }
    const std::string name(display);
    xcb_connection_t* connection = xcb_connect(name.c_str(), nullptr);
    // xcb_connect returns an object even when it fails, so the error has to be asked for, and the
    // object is released in both cases.
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

bool WaylandOffered() {
    return !Environment("WAYLAND_DISPLAY").empty();
}

std::string Refusal(std::string_view display) {
    if (display.empty()) {
        return "tavelloq: no display (DISPLAY is not set): " + std::string(WhatToDo);
    }
    return "tavelloq: no display (cannot connect to DISPLAY=" + std::string(display) +
           "): " + WhatToDo;
}

}  // namespace

std::string MissingDisplay(int argc, char** argv) {
    const Choice choice = ChoiceOf(argc, argv);
    std::string_view platforms = choice.platforms;
    if (platforms.empty()) {
        // With no platform chosen, either kind of display will do; Wayland is looked at only if
        // the X server does not answer.
        return XServerAnswers(choice.display) || WaylandOffered() ? std::string()
                                                                  : Refusal(choice.display);
    }
    // "name:options;name:options": the toolkit tries them in order.
    while (!platforms.empty()) {
        // For "wayland;xcb:a" without WAYLAND_DISPLAY, the first entry fails and the second, cut
        // at the colon to "xcb", decides by connecting. Empty entries are skipped.
        const size_t end = platforms.find(';');
        const std::string_view entry = platforms.substr(0, end);
        platforms = end == std::string_view::npos ? std::string_view() : platforms.substr(end + 1);
        const std::string_view name = entry.substr(0, entry.find(':'));
        if (name == "xcb") {
            if (XServerAnswers(choice.display)) {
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
    return Refusal(choice.display);
}

}  // namespace tavelloq::platform::gui
