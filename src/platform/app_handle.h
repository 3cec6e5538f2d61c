#pragma once
// What the program's own code may ask of the desktop shell: the main window, events to every
// page, the opener, the window-state persistence and the async runtime. The GTK shell and the
// headless test shell both implement it.

#include "foundation/json/value.h"
#include "foundation/result.h"

#include <functional>
#include <memory>
#include <string>

namespace velmora {

class AsyncRuntime;

enum class WindowEvent {
    Moved,
    Resized,
    Other,
};

// The window labelled "main". Every operation may be called from any thread; the shell carries
// it out on the main thread and waits for the outcome.
class MainWindow {
public:
    virtual ~MainWindow() = default;
    // Logical pixels; the shell applies the scale factor.
    virtual Result<void> set_inner_size(double width, double height) = 0;
    virtual Result<bool> is_visible() = 0;
    virtual Result<void> show() = 0;
    // Called on the main thread for each event of the window, from the moment it is set.
    virtual void set_event_handler(std::function<void(WindowEvent)> handler) = 0;
};

class AppHandle {
public:
    virtual ~AppHandle() = default;
    // Null when the application has no window (the headless command runner).
    virtual std::shared_ptr<MainWindow> main_window() = 0;
    // Sends a named event to every page; any thread.
    virtual void emit(std::string const& event, JsonValue const& payload) = 0;
    // Opens a folder or file with the system's default handler; any thread.
    virtual Result<void> open_path(std::string const& path) = 0;
    // Saves the position, maximized, decorations and full-screen state of every window to
    // ".window-state.json"; any thread.
    virtual Result<void> save_window_state() = 0;
    virtual AsyncRuntime& runtime() = 0;
};

}
