/*
 * Builds the GTK window and its WebKit view, runs the main loop and keeps the window's place
 * across runs. create() loads the saved places, then makes the view, then the window around it;
 * run() starts the loop, whose first turn runs setup, reports Ready and loads the page. GTK
 * signals record the window's place in memory, and the file is written on request and when the
 * loop ends. GTK objects are touched on the main thread, so calls that may come from elsewhere are
 * handed over to it, while the recorded places are guarded by a mutex. Destroying the window
 * clears the shared pointers and ends the loop.
 */
#include "platform/gtk/desktop_app.h"

#include "foundation/folders.h"
#include "foundation/json/writer.h"
#include "foundation/logging.h"
#include "foundation/panic.h"
#include "platform/bridge_protocol.h"
#include "platform/gtk/desktop_app_impl.h"

#include <cmath>

#include <fmt/format.h>

namespace velmora {

namespace {

constexpr char const* start_page_uri = "app://localhost/";

// Owns a GLib error and frees it at the end of the scope.
struct GErrorHolder {
    // Its address is passed to GLib calls, which fill it only on failure; message() copes with it
    // staying null.
    GError* error { nullptr };
    ~GErrorHolder()
    {
        if (error)
            g_error_free(error);
    }
    std::string message() const { return error && error->message ? error->message : "unknown error"; }
};

// Maps 0..255 to 0.0..1.0, so 51 becomes 0.2. The divisor is a floating-point number because an
// integer division would turn everything below 255 into 0.
GdkRGBA to_gdk(RgbaColor color)
{
    return GdkRGBA { color.red / 255.0, color.green / 255.0, color.blue / 255.0, color.alpha / 255.0 };
}

// Returns a reference the caller must release. An ephemeral manager keeps website data in memory
// only, so nothing of a private session reaches the disk.
WebKitWebsiteDataManager* create_data_manager(WindowSettings const& settings)
{
    if (settings.private_browsing)
        return webkit_website_data_manager_new_ephemeral();
    auto folder = data_dir();
    if (folder.is_error()) {
        // Without a data folder start-up fails later anyway; the page still gets a working view.
        return webkit_website_data_manager_new_ephemeral();
    }
    auto const base = folder.value() / "webview";
    return webkit_website_data_manager_new(
        "base-data-directory", base.c_str(),
        "base-cache-directory", (base / "cache").c_str(),
        nullptr);
}

// Applies the position, decorations and the maximized and fullscreen states; the size stays the
// one from the settings. The saved decorations replace those create_window() set.
void restore_window_place(GtkWindow* window, WindowPlace const& place)
{
    // A position counts only when both coordinates are known.
    if (place.x && place.y)
        gtk_window_move(window, *place.x, *place.y);
    gtk_window_set_decorated(window, place.decorations);
    if (place.maximized)
        gtk_window_maximize(window);
    if (place.fullscreen)
        gtk_window_fullscreen(window);
}

// TRUE tells WebKit that the decision has been made here, FALSE leaves it to the default handling,
// as for responses. Requests for a new window are refused whatever their address.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer)
{
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
        auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        auto const* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        // The view shows only the embedded interface; links leave through the opener command.
        if (uri && is_app_page_uri(uri)) {
            webkit_policy_decision_use(decision);
        } else {
            log_debug(shell_log_target, "refused a navigation to {}", uri ? uri : "");
            webkit_policy_decision_ignore(decision);
        }
        return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        webkit_policy_decision_ignore(decision);
        return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
        break;
    }
    return FALSE;
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data)
{
    handle_app_scheme_request(request, *static_cast<DesktopApp::Impl*>(data));
}

// Reached when the page closes itself. Destroying the window emits no delete-event, so the place
// saved at exit is the last one the configure or state handler recorded.
void on_view_close(WebKitWebView*, gpointer data)
{
    auto& app = *static_cast<DesktopApp::Impl*>(data);
    if (app.window)
        gtk_widget_destroy(GTK_WIDGET(app.window));
}

// Hands out the existing view instead of creating one; it is null once the window is destroyed.
WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer data)
{
    // The one window is the browsing context a WebDriver session drives.
    return static_cast<DesktopApp::Impl*>(data)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data)
{
    auto& app = *static_cast<DesktopApp::Impl*>(data);
    auto* info = webkit_application_info_new();
    webkit_application_info_set_name(info, app.context.identity.product_name.c_str());
    auto const& version = app.context.identity.parsed_version;
    webkit_application_info_set_version(info, static_cast<guint64>(version.major), static_cast<guint64>(version.minor), static_cast<guint64>(version.patch));
    // The session keeps its own reference, so the local one is released right after.
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), &app);
}

// GTK sends one event for moves and resizes alike, so the kind is found by comparing with the
// previous one. Going from 100,100 at 800x600 to 120,100 at 800x600 reports Moved alone; a change
// of both reports Moved, then Resized.
gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer data)
{
    auto& app = *static_cast<DesktopApp::Impl*>(data);
    bool const moved = event->x != app.last_configure.x || event->y != app.last_configure.y;
    bool const resized = event->width != app.last_configure.width || event->height != app.last_configure.height;
    // Updated before the handler is called, so a further configure event raised from within it is
    // compared with the current values.
    app.last_configure = GdkRectangle { event->x, event->y, event->width, event->height };
    app.remember_snapshot();
    if (app.window_event_handler) {
        if (moved)
            app.window_event_handler(WindowEvent::Moved);
        if (resized)
            app.window_event_handler(WindowEvent::Resized);
    }
    // FALSE lets GTK go on with its own handling of the event.
    return FALSE;
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState*, gpointer data)
{
    auto& app = *static_cast<DesktopApp::Impl*>(data);
    app.remember_snapshot();
    if (app.window_event_handler)
        app.window_event_handler(WindowEvent::Other);
    return FALSE;
}

// The user's request to close arrives here while the window still exists, the last moment at which
// its place can be read. Returning FALSE lets GTK destroy it, which leads to on_window_destroy().
gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data)
{
    auto& app = *static_cast<DesktopApp::Impl*>(data);
    app.remember_snapshot();
    if (app.window_event_handler)
        app.window_event_handler(WindowEvent::Other);
    return FALSE;
}

void on_window_destroy(GtkWidget*, gpointer data)
{
    auto& app = *static_cast<DesktopApp::Impl*>(data);
    // Work already queued for the main thread tests these pointers, so they must be null before it
    // can run again.
    app.window = nullptr;
    app.view = nullptr;
    // The only window is the last one: closing it ends the loop.
    gtk_main_quit();
}

gboolean on_loop_ready(gpointer data)
{
    auto& app = *static_cast<DesktopApp::Impl*>(data);
    // A failed setup stops the process before Ready is reported or a page is loaded.
    if (app.setup_hook) {
        auto outcome = app.setup_hook(*app.app);
        if (outcome.is_error())
            panic(fmt::format("Failed to setup app: error encountered during setup hook: {}", outcome.error().text));
    }
    if (app.run_event_handler)
        app.run_event_handler(RunEvent::Ready);
    // The setup hook or the Ready handler may have closed the window, which leaves no view to load
    // into.
    if (app.view)
        webkit_web_view_load_uri(app.view, start_page_uri);
    return G_SOURCE_REMOVE;
}

}

DesktopApp::Impl::Impl(AppContext app_context, LaunchOptions launch_options)
    : context(std::move(app_context))
    , options(launch_options)
{
}

// Queues work for the main loop from any thread. It never runs the work inline, even when called
// on the main thread.
void DesktopApp::Impl::post_to_main(std::function<void()> work)
{
    auto* source = g_idle_source_new();
    // Idle sources normally run at a lower priority than events and redrawing; the default
    // priority keeps a busy window from holding the work back.
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    // The callback carries a single pointer, so the function lives on the heap. The destroy
    // callback deletes it, even if the source is removed without having run.
    auto task = std::make_unique<std::function<void()>>(std::move(work));
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        task.release(),
        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    g_source_attach(source, nullptr);
    // Attaching gave the main context its own reference, so this one is no longer needed.
    g_source_unref(source);
}

// Must run on the main thread, as it asks GTK directly. Gives nothing once the window has been
// destroyed.
std::optional<WindowSnapshot> DesktopApp::Impl::snapshot_window() const
{
    if (!window)
        return std::nullopt;
    WindowSnapshot snapshot;
    gtk_window_get_position(window, &snapshot.x, &snapshot.y);
    snapshot.maximized = gtk_window_is_maximized(window);
    snapshot.decorations = gtk_window_get_decorated(window);
    // There is no GDK window until the widget is realized; minimized and fullscreen then keep
    // their defaults.
    if (auto* surface = gtk_widget_get_window(GTK_WIDGET(window))) {
        auto const state = gdk_window_get_state(surface);
        snapshot.minimized = (state & GDK_WINDOW_STATE_ICONIFIED) != 0;
        snapshot.fullscreen = (state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    }
    return snapshot;
}

// Updates the places in memory without writing the file, and leaves the last record alone when the
// window is gone.
void DesktopApp::Impl::remember_snapshot()
{
    if (auto snapshot = snapshot_window())
        record_snapshot(*snapshot);
}

// The earlier place of the same label is copied out and passed along, so the new record can build
// on it before replacing it.
void DesktopApp::Impl::record_snapshot(WindowSnapshot const& snapshot)
{
    std::lock_guard lock(state_mutex);
    auto const& label = context.window.label;
    std::optional<WindowPlace> earlier;
    if (auto found = window_states.find(label); found != window_states.end())
        earlier = found->second;
    window_states.insert_or_assign(label, record_window_place(earlier, snapshot));
}

// Without a snapshot the places already recorded are written as they are.
Result<void> DesktopApp::Impl::write_window_state(std::optional<WindowSnapshot> const& snapshot)
{
    if (snapshot)
        record_snapshot(*snapshot);
    std::lock_guard lock(state_mutex);
    // Empty when create() found no data folder.
    if (!state_file)
        return AppError::io("unknown path");
    return save_window_states(*state_file, window_states);
}

DesktopApp::DesktopApp(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
    // The setup hook receives the app through this pointer. It stays valid because the app can't
    // be copied or moved.
    m_impl->app = this;
}

// Defined here, where Impl is a complete type, as the unique_ptr needs that to delete it.
DesktopApp::~DesktopApp() = default;

namespace {

// The scheme is registered on the context before the view exists, so its first load can already be
// answered. The returned view has a floating reference, which the window takes over when the view
// is added to it.
WebKitWebView* create_web_view(DesktopApp::Impl& impl)
{
    auto* data_manager = create_data_manager(impl.context.window);
    impl.web_context = webkit_web_context_new_with_website_data_manager(data_manager);
    g_object_unref(data_manager);
    webkit_web_context_register_uri_scheme(impl.web_context, "app", on_scheme_request, &impl, nullptr);
    // A secure origin, so the page gets the APIs reserved to secure contexts.
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(impl.web_context), "app");
    if (impl.options.automation) {
        webkit_web_context_set_automation_allowed(impl.web_context, TRUE);
        g_signal_connect(impl.web_context, "automation-started", G_CALLBACK(on_automation_started), &impl);
    }

    auto* content_manager = webkit_user_content_manager_new();
    // The script is passed without a length, so the text behind the string_view must end with a
    // null character.
    auto* script = webkit_user_script_new(bridge_page_script().data(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_manager, script);
    webkit_user_script_unref(script);

    // Built through g_object_new because the context and the automation flag can only be set at
    // construction.
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,
        "web-context", impl.web_context,
        "user-content-manager", content_manager,
        "is-controlled-by-automation", impl.options.automation ? TRUE : FALSE,
        nullptr));
    g_object_unref(content_manager);
    auto const background = to_gdk(impl.context.window.background);
    webkit_web_view_set_background_color(view, &background);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &impl);
    g_signal_connect(view, "close", G_CALLBACK(on_view_close), &impl);
    return view;
}

// Returns the window still hidden; only its content is marked visible. Signals are connected
// before it is shown, so its first configure event is seen.
GtkWindow* create_window(DesktopApp::Impl& impl, GtkWidget* content)
{
    auto const& settings = impl.context.window;
    auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window, settings.title.c_str());
    // GTK takes whole numbers, so a width of 799.6 becomes 800.
    gtk_window_set_default_size(window, static_cast<int>(std::lround(settings.width)), static_cast<int>(std::lround(settings.height)));
    GdkGeometry geometry {};
    geometry.min_width = static_cast<int>(std::lround(settings.min_width));
    geometry.min_height = static_cast<int>(std::lround(settings.min_height));
    gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    gtk_window_set_resizable(window, settings.resizable);
    gtk_window_set_decorated(window, settings.decorations);
    gtk_container_add(GTK_CONTAINER(window), content);
    gtk_widget_show(content);
    g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), &impl);
    g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), &impl);
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), &impl);
    g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroy), &impl);
    return window;
}

}

Result<std::unique_ptr<DesktopApp>, DesktopAppError> DesktopApp::create(AppContext context, LaunchOptions options)
{
    // The command line is ours alone: GTK gets none of it.
    if (!gtk_init_check(nullptr, nullptr))
        return DesktopAppError { "cannot open the display" };

    // The constructor is private, so make_unique can't call it.
    auto app = std::unique_ptr<DesktopApp>(new DesktopApp(std::make_unique<Impl>(std::move(context), options)));
    auto& impl = *app->m_impl;
    // Read from impl, because the context parameter has been moved from.
    auto const& settings = impl.context.window;

    // A missing data folder is no error here: the app starts without saved places, and later saves
    // report the failure.
    if (auto folder = data_dir(); !folder.is_error()) {
        impl.state_file = folder.value() / window_state_file_name;
        impl.window_states = load_window_states(*impl.state_file);
    }

    impl.view = create_web_view(impl);
    impl.window = create_window(impl, GTK_WIDGET(impl.view));
    // Restored before the window is shown, so it doesn't appear in one place and jump to another.
    if (auto found = impl.window_states.find(settings.label); found != impl.window_states.end())
        restore_window_place(impl.window, found->second);
    if (settings.visible_at_creation)
        gtk_widget_show(GTK_WIDGET(impl.window));

    // Borrows impl, so a caller that keeps the shared pointer must not use it after the app is
    // destroyed.
    impl.main_window = std::make_shared<GtkMainWindow>(impl);
    return app;
}

// Until a handler is set, a page call of any command that isn't the shell's own is answered as not
// found.
void DesktopApp::set_command_handler(CommandHandler handler)
{
    m_impl->command_handler = std::move(handler);
}

// Must be set before run(), as the hook is read once, on the loop's first turn.
void DesktopApp::set_setup_hook(SetupHook hook)
{
    m_impl->setup_hook = std::move(hook);
}

int DesktopApp::run(RunEventHandler on_run_event)
{
    m_impl->run_event_handler = std::move(on_run_event);
    // Setup runs on the loop's first turn and loads the page afterwards, so no page command can
    // arrive before it.
    g_idle_add_full(G_PRIORITY_HIGH, on_loop_ready, m_impl.get(), nullptr);
    gtk_main();
    // The window is already destroyed at this point, so the save below passes no snapshot and
    // relies on what the signal handlers recorded.
    m_impl->loop_ended = true;
    // The persistence's save at exit; a failure is dropped, as nothing could report it.
    (void)m_impl->write_window_state(std::nullopt);
    if (m_impl->run_event_handler)
        m_impl->run_event_handler(RunEvent::Exit);
    return 0;
}

std::shared_ptr<MainWindow> DesktopApp::main_window()
{
    return m_impl->main_window;
}

// The script is built on the calling thread, so the payload need not outlive the call.
void DesktopApp::emit(std::string const& event, JsonValue const& payload)
{
    auto script = event_dispatch_script(event, payload);
    auto& impl = *m_impl;
    impl.post_to_main([&impl, script = std::move(script)] {
        // Tested when the task runs, not when it is posted, since the window may close in between;
        // the event is then dropped.
        if (!impl.view)
            return;
        webkit_web_view_evaluate_javascript(impl.view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr, nullptr, nullptr);
    });
}

// The path must be absolute, otherwise GLib can't form a file URI and its message is returned as
// an I/O error.
Result<void> DesktopApp::open_path(std::string const& path)
{
    return m_impl->run_on_main<void>([path]() -> Result<void> {
        GErrorHolder error;
        auto* uri = g_filename_to_uri(path.c_str(), nullptr, &error.error);
        // Tested before the launch, which turns the pointer into a std::string and can't do so
        // from null.
        if (!uri)
            return AppError::io(error.message());
        auto launched = launch_default_for_uri(uri);
        g_free(uri);
        return launched;
    });
}

// The window is read on the main thread. If it has been closed the snapshot is empty but not an
// error, and the recorded places are still written.
Result<void> DesktopApp::save_window_state()
{
    auto& impl = *m_impl;
    auto snapshot = impl.run_on_main<std::optional<WindowSnapshot>>([&impl]() -> Result<std::optional<WindowSnapshot>> {
        return impl.snapshot_window();
    });
    if (snapshot.is_error())
        return snapshot.release_error();
    // The file is written on the calling thread, not on the main thread.
    return impl.write_window_state(snapshot.value());
}

AsyncRuntime& DesktopApp::runtime()
{
    return m_impl->runtime;
}

Result<void> launch_default_for_uri(std::string const& uri)
{
    GErrorHolder error;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error.error))
        return AppError::io(error.message());
    return {};
}

Result<void> GtkMainWindow::set_inner_size(double width, double height)
{
    return m_app.run_on_main<void>([this, width, height]() -> Result<void> {
        // Tested inside the main-thread task, so the window can't be destroyed between the test
        // and its use.
        if (!m_app.window)
            return AppError::io("the window is closed");
        // Infinite and NaN values must be stopped before lround, which has no meaningful result
        // for them. The limit applies before rounding: 0.9 is refused although it would round to
        // 1, while 1279.5 is accepted and becomes 1280.
        if (!std::isfinite(width) || !std::isfinite(height) || width < 1 || height < 1)
            return AppError::invalid_input(fmt::format("window size {}x{}", width, height));
        // GTK sizes are whole logical pixels.
        gtk_window_resize(m_app.window, static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height)));
        return {};
    });
}

// The public methods go through the main thread; the variants ending in _now do the work and must
// already be on it.
Result<bool> GtkMainWindow::is_visible()
{
    return m_app.run_on_main<bool>([this] { return is_visible_now(); });
}

Result<void> GtkMainWindow::show()
{
    return m_app.run_on_main<void>([this] { return show_now(); });
}

// Replaced on the main thread, where the signal handlers read it, so no lock is needed.
void GtkMainWindow::set_event_handler(std::function<void(WindowEvent)> handler)
{
    (void)m_app.run_on_main<void>([this, handler = std::move(handler)]() mutable -> Result<void> {
        m_app.window_event_handler = std::move(handler);
        return {};
    });
}

Result<void> GtkMainWindow::show_now()
{
    if (!m_app.window)
        return AppError::io("the window is closed");
    // Shows a hidden window and also brings one that is already visible to the front.
    gtk_window_present(m_app.window);
    return {};
}

Result<bool> GtkMainWindow::is_visible_now() const
{
    if (!m_app.window)
        return AppError::io("the window is closed");
    // This is the widget's own flag, so a minimized window still counts as visible.
    return static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(m_app.window)));
}

Result<bool> GtkMainWindow::is_maximized_now() const
{
    if (!m_app.window)
        return AppError::io("the window is closed");
    return static_cast<bool>(gtk_window_is_maximized(m_app.window));
}

Result<bool> GtkMainWindow::is_fullscreen_now() const
{
    if (!m_app.window)
        return AppError::io("the window is closed");
    auto* surface = gtk_widget_get_window(GTK_WIDGET(m_app.window));
    // A window that was never realized has no GDK window and can't be fullscreen yet.
    if (!surface)
        return false;
    return (gdk_window_get_state(surface) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}

}
