#pragma once
// The shared state that setup_app registers and every command receives.

#include <filesystem>
#include <memory>

namespace velmora {

struct AppState {
};

struct SidebarLayoutStore {
    std::filesystem::path path;
};

// The shell's registry of shared state: one value per type, registered once by setup_app.
struct StateRegistry {
    std::shared_ptr<AppState> state;
    std::shared_ptr<SidebarLayoutStore> store;
};

}
