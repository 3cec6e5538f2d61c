#pragma once
// Internals of the desktop shell shared by its sources; nothing outside src/platform/gtk/ includes it.

#include "platform/gtk/desktop_app.h"

#include "foundation/runtime/async_runtime.h"
#include "platform/shell_commands.h"
#include "platform/window_state.h"

#include <atomic>
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace velmora {

// The shell's own log target: only its warnings and errors reach the log.
inline constexpr std::string_view shell_log_target = "velmora_shell";

class GtkMainWindow;

struct DesktopApp::Impl {
    Impl(AppContext app_context, LaunchOptions launch_options);

    AppContext context;
    LaunchOptions options;
    DesktopApp* app { nullptr };
    std::thread::id main_thread { std::this_thread::get_id() };
    // Set once the loop has returned: work posted after that would never run.
    std::atomic<bool> loop_ended { false };
    AsyncRuntime runtime;

    CommandHandler command_handler;
    SetupHook setup_hook;
    RunEventHandler run_event_handler;

    // Main-thread only. Null once the window has been destroyed.
    GtkWindow* window { nullptr };
    WebKitWebView* view { nullptr };
    WebKitWebContext* web_context { nullptr };
    std::shared_ptr<GtkMainWindow> main_window;
    std::function<void(WindowEvent)> window_event_handler;
    GdkRectangle last_configure { 0, 0, 0, 0 };

    // The persistence's record, updated on every move, resize and state change so that the position
    // before a maximize is kept; guarded because saves come from runtime threads too.
    std::mutex state_mutex;
    std::optional<std::filesystem::path> state_file;
    WindowStates window_states;

    bool on_main_thread() const { return std::this_thread::get_id() == main_thread; }

    // Queues work for the main loop; it runs on a later iteration, never inside the caller.
    void post_to_main(std::function<void()> work);

    // Runs the work on the main thread and waits for its outcome; runs it directly when called there.
    template<typename T>
    Result<T> run_on_main(std::function<Result<T>()> work)
    {
        if (on_main_thread())
            return work();
        if (loop_ended)
            return AppError::io("the application has exited");
        auto promise = std::make_shared<std::promise<Result<T>>>();
        auto outcome = promise->get_future();
        post_to_main([promise, work = std::move(work)] { promise->set_value(work()); });
        return outcome.get();
    }

    // Main thread.
    std::optional<WindowSnapshot> snapshot_window() const;
    void remember_snapshot();
    // Any thread; takes state_mutex.
    void record_snapshot(WindowSnapshot const& snapshot);
    Result<void> write_window_state(std::optional<WindowSnapshot> const& snapshot);
};

class GtkMainWindow final : public MainWindow {
public:
    explicit GtkMainWindow(DesktopApp::Impl& app) : m_app(app) { }

    Result<void> set_inner_size(double width, double height) override;
    Result<bool> is_visible() override;
    Result<void> show() override;
    void set_event_handler(std::function<void(WindowEvent)> handler) override;

    // Main thread.
    Result<void> show_now();
    Result<bool> is_visible_now() const;
    Result<bool> is_maximized_now() const;
    Result<bool> is_fullscreen_now() const;

private:
    DesktopApp::Impl& m_app;
};

// Serves app://localhost/: the embedded interface and, below the bridge prefix, command calls.
void handle_app_scheme_request(WebKitURISchemeRequest* request, DesktopApp::Impl& app);

// Runs one of the shell's own commands (already allowed) for the page.
void run_shell_command(DesktopApp::Impl& app, std::string const& command, JsonValue const& arguments,
    std::shared_ptr<Responder> responder);

// Native dialogs; each answers the responder when the user closes it.
enum class FileDialogMode {
    Open,
    Save,
};
void show_file_dialog(GtkWindow* parent, FileDialogMode mode, FileDialogOptions const& options, std::shared_ptr<Responder> responder);
void show_message_dialog(GtkWindow* parent, std::string_view default_title, MessageDialogOptions const& options, std::shared_ptr<Responder> responder);

// Hands a URI to the system's default handler.
Result<void> launch_default_for_uri(std::string const& uri);

}
