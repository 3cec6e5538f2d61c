#pragma once
// The desktop shell: one GTK window holding a WebKit view of the embedded interface, the bridge the
// page calls commands through, the shell's own commands, and the window-state persistence.

#include "foundation/result.h"
#include "platform/app_context.h"
#include "platform/app_handle.h"
#include "platform/invocation.h"

#include <functional>
#include <memory>
#include <string>

namespace velmora {

// Why the setup hook failed: its failure text, which the shell's panic message carries unchanged.
struct SetupHookError {
    std::string text;
};

// Runs once on the main thread when the loop is ready, before the page is loaded (so before any page
// command); an error stops the process.
using SetupHook = std::function<Result<void, SetupHookError>(AppHandle&)>;

// The loop's run events the program sees: Ready once setup has run, Exit once the loop has ended and the
// window state is saved.
enum class RunEvent {
    Ready,
    Exit,
};

using RunEventHandler = std::function<void(RunEvent)>;

struct DesktopAppError {
    std::string message;
};

class DesktopApp final : public AppHandle {
public:
    // Opens the display and creates the main window hidden, with its saved place restored.
    static Result<std::unique_ptr<DesktopApp>, DesktopAppError> create(AppContext context, LaunchOptions options);
    ~DesktopApp() override;

    DesktopApp(DesktopApp const&) = delete;
    DesktopApp& operator=(DesktopApp const&) = delete;

    void set_command_handler(CommandHandler handler);
    void set_setup_hook(SetupHook hook);

    // Runs the main loop until the last window has closed, saves the window state, hands Exit to the
    // handler and returns the exit code. Call on the thread that created the app.
    int run(RunEventHandler on_run_event);

    std::shared_ptr<MainWindow> main_window() override;
    void emit(std::string const& event, JsonValue const& payload) override;
    Result<void> open_path(std::string const& path) override;
    Result<void> save_window_state() override;
    AsyncRuntime& runtime() override;

    struct Impl;

private:
    explicit DesktopApp(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> m_impl;
};

}
