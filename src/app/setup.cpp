#include "app/setup.h"

#include "app/window_size.h"
#include "foundation/encoding/utf8.h"
#include "foundation/file_io.h"
#include "foundation/folders.h"
#include "foundation/logging.h"
#include "foundation/panic.h"
#include "platform/window_state.h"
#include "secrets/encrypted_file_secret_store.h"
#include "secrets/keychain_secret_store.h"

#include <atomic>
#include <system_error>
#include <thread>
#include <type_traits>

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

constexpr std::string_view sidebar_layout_file_name = "sidebar_layout.json";

// Every file the program keeps in the data folder by replacing it whole.
constexpr std::string_view own_data_files[] = { connection_store_file_name, EncryptedFileSecretStore::file_name,
    EncryptedFileSecretStore::key_file_name, KnownHosts::file_name, window_size::file_name, window_state_file_name,
    sidebar_layout_file_name };

// A save killed mid-write leaves its temporary file behind; the next start removes it.
void remove_interrupted_saves(std::filesystem::path const& data_folder)
{
    auto const removed = remove_stale_temporaries(data_folder, own_data_files);
    if (removed.empty())
        return;
    log_info(log_target::state, "removed {} temporary {} left by an interrupted save: {}", removed.size(),
        removed.size() == 1 ? "file" : "files", fmt::join(removed, ", "));
}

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

// A failed step's error as start-up reports it: its display text.
template<typename T>
Result<T, StartupFailure> as_startup_step(Result<T> result)
{
    if (result.is_error())
        return StartupFailure { result.error().display() };
    if constexpr (std::is_void_v<T>)
        return {};
    else
        return result.release_value();
}

struct ChosenSecretStore {
    std::shared_ptr<SecretStore> store;
    bool in_file { false };
};

// The system keychain when it can be installed, else the encrypted file in the data folder. A file store that
// can't be opened ends start-up with its own text, without the kind prefix an AppError would add.
Result<ChosenSecretStore, StartupFailure> choose_secret_store(std::filesystem::path const& data_folder)
{
    auto installed = install_credential_store();
    if (!installed.is_error()) {
        log_info(log_target::state, "secrets are kept in the OS keychain");
        return ChosenSecretStore { std::make_shared<KeychainSecretStore>(), false };
    }
    log_warn(log_target::state, "no usable OS keychain ({}); secrets are kept in an encrypted file instead", installed.error().description());
    auto opened = EncryptedFileSecretStore::open(data_folder);
    if (opened.is_error()) {
        log_error(log_target::state, "can't open the encrypted secret file: {}", opened.error().text);
        return StartupFailure { opened.error().text };
    }
    return ChosenSecretStore { opened.release_value(), true };
}

// The start-up steps after the data folder is known, in their fixed order; the first failure ends them.
Result<StateRegistry, StartupFailure> build_state(AppHandle& app, std::filesystem::path const& data_folder)
{
    remove_interrupted_saves(data_folder);
    restore_window_size(app, data_folder);
    if (auto window = app.main_window())
        start_show_window_fallback(std::move(window));
    keep_window_place(app);

    auto connection_store = TRY(as_startup_step(load_connection_store(data_folder)));
    log_info(log_target::state, "{} saved connections in {}", connection_store->list_profiles().size(),
        to_valid_utf8(data_folder.native()));

    auto known_hosts = TRY(as_startup_step(KnownHosts::load(data_folder)));

    auto secrets = TRY(choose_secret_store(data_folder));

    StateRegistry registry;
    registry.state = std::make_shared<AppState>();
    registry.state->connection_store = std::move(connection_store);
    registry.state->secret_store = std::move(secrets.store);
    registry.state->known_hosts = std::move(known_hosts);
    registry.state->secrets_in_file = secrets.in_file;

    TRY(as_startup_step(create_data_folder(data_folder)));
    registry.store = std::make_shared<SidebarLayoutStore>(SidebarLayoutStore { data_folder / sidebar_layout_file_name });
    return registry;
}

// The steps from the data folder on; the failure text is the data folder lookup's own ("unknown path"), or the
// display text of the error of the step that failed.
Result<StateRegistry, StartupFailure> start_up(AppHandle& app)
{
    auto data_folder = data_dir();
    if (data_folder.is_error())
        return StartupFailure { data_folder.error().text() };
    return build_state(app, data_folder.value());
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
