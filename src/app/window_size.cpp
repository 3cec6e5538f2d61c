/*
 * Reads and writes the JSON record of the main window's size, applies it to the window, and saves
 * the window's place after moves and resizes. Restoring goes from file text through read_saved and
 * is_usable to the window, and gives up at the first step that fails. Saving is debounced: each
 * event raises a shared counter and schedules a task carrying its own number, and the task saves
 * only if that number is still current. A separate fallback shows a window that is still hidden
 * after a delay.
 */
#include "app/window_size.h"

#include "foundation/file_io.h"
#include "foundation/json/reader.h"
#include "foundation/json/writer.h"
#include "foundation/logging.h"
#include "foundation/runtime/async_runtime.h"

#include <array>
#include <cmath>
#include <thread>

namespace velmora {

namespace window_size {

JsonResult<Saved> read_saved(std::string_view text)
{
    // The order matters: the callback gets an index into this array, so 0 must stay "width" and
    // whatever else arrives goes to height.
    static constexpr std::array<JsonField, 2> fields { { { "width" }, { "height" } } };
    JsonReader reader(text);
    Saved size;
    TRY(reader.read_struct("struct Saved", fields, [&](std::size_t field) -> JsonResult<void> {
        (field == 0 ? size.width : size.height) = TRY(reader.read_f64());
        return {};
    }));
    TRY(reader.finish());
    return size;
}

std::string write_saved(Saved const& size)
{
    return write_json(JsonValue::object({ { "width", size.width }, { "height", size.height } }));
}

bool is_usable(Saved const& size)
{
    // With the bounds below, 900 by 600 passes, while 899.5 by 600 is refused.
    if (!std::isfinite(size.width) || !std::isfinite(size.height))
        return false;
    return size.width >= 900 && size.width <= 16384 && size.height >= 600 && size.height <= 16384;
}

}

void restore_window_size(AppHandle& app, std::filesystem::path const& data_folder)
{
    auto window = app.main_window();
    if (!window)
        return;
    auto text = read_file_text(data_folder / window_size::file_name);
    if (text.is_error())
        return;
    auto size = window_size::read_saved(text.value());
    // The error test comes first because value() may only be asked of a size that was read.
    if (size.is_error() || !window_size::is_usable(size.value())) {
        log_warn(log_target::window_size, "ignoring an unusable {}", window_size::file_name);
        return;
    }
    if (auto applied = window->set_inner_size(size.value().width, size.value().height); applied.is_error())
        log_warn(log_target::window_size, "couldn't restore the window's size: {}", applied.error().text());
}

void on_main_window_event(AppHandle& app, PlaceGeneration const& place_generation, WindowEvent event)
{
    if (event != WindowEvent::Moved && event != WindowEvent::Resized)
        return;
    // fetch_add returns the count before this event, so adding 1 gives the event's own number.
    // With the counter at 4, this event takes 5; if another takes 6 within the delay, task 5 finds
    // 6 and stops, and task 6 saves.
    auto const generation = place_generation->fetch_add(1) + 1;
    save_window_place_later(app, place_generation, generation);
}

void save_window_place_later(AppHandle& app, PlaceGeneration place_generation, std::uint64_t generation)
{
    // The task owns a share of the counter, so it stays valid until the task has run, but holds
    // the app only by reference.
    app.runtime().spawn_after(place_save_delay, [&app, place_generation = std::move(place_generation), generation] {
        // A later move or resize has a task of its own; only the newest one saves.
        if (place_generation->load() != generation)
            return;
        if (auto saved = app.save_window_state(); saved.is_error())
            log_warn(log_target::app, "couldn't save the window's place: {}", saved.error().display());
    });
}

void show_window_fallback(std::shared_ptr<MainWindow> const& window, std::chrono::milliseconds delay)
{
    // Blocks the calling thread for the whole delay.
    std::this_thread::sleep_for(delay);
    // If visibility can't be determined, the window is left as it is, just as when it is already
    // visible.
    auto visible = window->is_visible();
    if (visible.is_error() || visible.value())
        return;
    log_warn(log_target::app, "the page didn't show the window in time; showing it");
    // Nothing more can be done if even this fails; the user still has the process in the task list.
    (void)window->show();
}

}
