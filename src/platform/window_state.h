#pragma once
// The shell's window-state persistence: where each window was and how it was shown, kept per window
// label in ".window-state.json" in the data folder (position, maximized, decorations, full screen).

#include "foundation/result.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

inline constexpr std::string_view window_state_file_name = ".window-state.json";

struct WindowPlace {
    // Outer position; absent until the window has been seen neither maximized nor minimized.
    std::optional<int> x;
    std::optional<int> y;
    bool maximized { false };
    bool decorations { true };
    bool fullscreen { false };

    bool operator==(WindowPlace const&) const = default;
};

// What the window looks like now.
struct WindowSnapshot {
    int x { 0 };
    int y { 0 };
    bool maximized { false };
    bool minimized { false };
    bool decorations { true };
    bool fullscreen { false };
};

using WindowStates = std::map<std::string, WindowPlace, std::less<>>;

// The place to keep for a window: the snapshot's flags, and its position only while the window is
// neither maximized nor minimized (else the earlier position stays, so a restore lands where the
// window was before).
WindowPlace record_window_place(std::optional<WindowPlace> const& earlier, WindowSnapshot const& now);

// Reads the file's text: an object of labels to {"x", "y", "maximized", "decorations", "fullscreen"}.
// Tolerant: text that is not such an object gives no entries, a member that is not an object is
// skipped, and a field of the wrong type keeps its default.
WindowStates parse_window_states(std::string_view text);

std::string write_window_states(WindowStates const& states);

// The states in the file; none when it is missing or broken.
WindowStates load_window_states(std::filesystem::path const& file);

// Replaces the file whole, creating the folder when it is missing.
Result<void> save_window_states(std::filesystem::path const& file, WindowStates const& states);

}
