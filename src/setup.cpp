#include "setup.h"

#include "encoding/utf8.h"
#include "folders.h"
#include "logging.h"
#include "panic.h"
#include "window_size.h"

#include <atomic>
#include <system_error>
#include <thread>

namespace velmora {

namespace {

#if defined(__x86_64__)
constexpr std::string_view architecture = "x86_64";
#elif defined(__aarch64__)
constexpr std::string_view architecture = "aarch64";
#elif defined(__i386__)
constexpr std::string_view architecture = "x86";
#else
constexpr std::string_view architecture = "unknown";
#endif

#if defined(__OPTIMIZE__)
constexpr std::string_view build_kind = "release";
#else
constexpr std::string_view build_kind = "debug";
#endif

void start_show_window_fallback(std::shared_ptr<MainWindow> window)
{
    try {
        // Nobody waits for it: it ends by itself after one look at the window.
        std::thread([window = std::move(window)] { show_window_fallback(window); }).detach();
    } catch (std::system_error const&) {
        panic("failed to spawn thread");
    }
}

void keep_window_place(AppHandle& app)
{
    auto window = app.main_window();
    if (!window)
        return;
    auto place_generation = std::make_shared<std::atomic<std::uint64_t>>(0);
    window->set_event_handler([&app, place_generation](WindowEvent event) {
        on_main_window_event(app, place_generation, event);
    });
}

// The start-up steps after the data folder is known, in their fixed order; the first failure ends them.
Result<StateRegistry> build_state(AppHandle& app, std::filesystem::path const& data_folder)
{
    restore_window_size(app, data_folder);
    if (auto window = app.main_window())
        start_show_window_fallback(std::move(window));
    keep_window_place(app);

    auto connection_store = TRY(load_connection_store(data_folder));
    log_info(log_target::state, "{} saved connections in {}", connection_store->list_profiles().size(),
        to_valid_utf8(data_folder.native()));

    auto known_hosts = TRY(KnownHosts::load(data_folder));

    // Secret store: chosen here once its module exists.

    StateRegistry registry;
    registry.state = std::make_shared<AppState>();
    registry.state->connection_store = std::move(connection_store);
    registry.state->known_hosts = std::move(known_hosts);

    TRY(create_data_folder(data_folder));
    registry.store = std::make_shared<SidebarLayoutStore>(SidebarLayoutStore { data_folder / "sidebar_layout.json" });
    return registry;
}

// The steps from the data folder on; the failure text is the data folder lookup's own ("unknown path"), or the
// display text of the error of the step that failed.
Result<StateRegistry, StartupFailure> start_up(AppHandle& app)
{
    auto data_folder = data_dir();
    if (data_folder.is_error())
        return StartupFailure { data_folder.error().text() };
    auto registry = build_state(app, data_folder.value());
    if (registry.is_error())
        return StartupFailure { registry.error().display() };
    return registry.release_value();
}

}

Result<StateRegistry, StartupFailure> setup_app(AppHandle& app)
{
    auto const log_folder = log_dir_for_display();
    log_info(log_target::logging, "Velmora {} starting on {} {} ({} build); logs in {}", VELMORA_VERSION, "linux",
        architecture, build_kind, log_folder);

    auto registry = start_up(app);
    if (registry.is_error())
        log_error(log_target::app, "startup failed: {}", registry.error().text);
    return registry;
}

}
