#pragma once
// The shared state that setup_app builds once and every command receives: AppState and SidebarLayoutStore.

#include "connection_store.h"
#include "json/reader.h"
#include "result.h"
#include "secrets/secret_store.h"

#include <filesystem>
#include <memory>
#include <mutex>

namespace velmora {

// The remembered SSH host keys: "host:port" of a server to its key fingerprint text.
// FIXME: move to the SSH tunnel module once it exists; that module sits below this layer and needs the type.
struct KnownHosts {
    std::filesystem::path path;
    std::mutex mutex;
    StringMap map;

    // Creates the data folder, then reads "ssh_known_hosts.json" from it. A file whose metadata can't be read
    // gives an empty map, and so does a text that is not a JSON object of strings (the file is left as it is);
    // a file that is there but can't be read as UTF-8 text is an Io error.
    static Result<std::shared_ptr<KnownHosts>> load(std::filesystem::path const& data_folder);
};

// Built once by setup_app and never replaced; each field changes only its own contents, under its own lock.
struct AppState {
    std::unique_ptr<ConnectionStore> connection_store;

    // The system's credential store, or the encrypted file when no credential store answers; chosen once.
    std::shared_ptr<SecretStore> secret_store;

    std::shared_ptr<KnownHosts> known_hosts;

    // True when secret_store is the encrypted file; secret_backend_info reports it.
    bool secrets_in_file { false };

    // Open broker sessions and cancellable tasks follow with their modules.
};

// The state of the two sidebar-layout commands: where "sidebar_layout.json" lives. It holds no lock and no
// copy of the document; the file only ever changes by a rename, so readers need none.
struct SidebarLayoutStore {
    std::filesystem::path path;
};

// The shell's registry of shared state: one value per type, filled once by setup_app, in this order.
struct StateRegistry {
    std::shared_ptr<AppState> state;
    std::shared_ptr<SidebarLayoutStore> store;
};

// Creates the folder and every missing parent; an Io error with the system's text on failure.
Result<void> create_data_folder(std::filesystem::path const& folder);

}
