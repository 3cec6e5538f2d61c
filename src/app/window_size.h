#pragma once
// The main window's size across restarts ("window-size.json") and the delayed saving of its place.

#include "foundation/json/error.h"
#include "foundation/result.h"
#include "platform/app_handle.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace velmora {

namespace window_size {

inline constexpr std::string_view file_name = "window-size.json";

// The record of "window-size.json": the main window's inner size in logical pixels.
struct Saved {
    double width { 0 };
    double height { 0 };

    bool operator==(Saved const&) const = default;
};

// An object with "width" and "height" (other keys skipped, a repeated key refused) or an array of exactly
// two numbers; white space around the value and nothing else.
JsonResult<Saved> read_saved(std::string_view text);

// Compact JSON with both keys, numbers always showing a fraction: {"width":1400.0,"height":900.0}.
std::string write_saved(Saved const& size);

// Both finite, 900..16384 wide and 600..16384 high, bounds included. Sizes outside are refused, never clamped.
bool is_usable(Saved const& size);

}

// Moves and resizes of the main window so far; a pending save only goes ahead if no later event came.
using PlaceGeneration = std::shared_ptr<std::atomic<std::uint64_t>>;

inline constexpr std::chrono::milliseconds place_save_delay { 600 };
inline constexpr std::chrono::seconds show_window_fallback_delay { 4 };

// Applies "window-size.json" from the data folder to the main window, if there is one. Never fails: a
// missing or unreadable file is skipped silently, an unusable one or a refused size costs one Warn line.
void restore_window_size(AppHandle& app, std::filesystem::path const& data_folder);

// The main window's event handler: a move or resize schedules save_window_place_later; others do nothing.
void on_main_window_event(AppHandle& app, PlaceGeneration const& place_generation, WindowEvent event);

// After place_save_delay on the async runtime, saves the windows' place unless a later event has bumped the
// generation. `app` must outlive its runtime.
void save_window_place_later(AppHandle& app, PlaceGeneration place_generation, std::uint64_t generation);

// The body of the thread that shows the main window when the page has not done so after `delay`.
void show_window_fallback(std::shared_ptr<MainWindow> const& window, std::chrono::milliseconds delay = show_window_fallback_delay);

}
