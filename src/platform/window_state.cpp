/*
 * Turns a window's current look into a record worth keeping, and moves a map of such records to
 * and from JSON text on disk. Loading goes from the file through the parser to the two field
 * readers, where bad data becomes a missing value or a default instead of an error. Saving goes
 * the other way through write_window_states and does report failure. No state is held here: the
 * caller keeps the map and passes the earlier record back in with each new snapshot.
 */
#include "platform/window_state.h"

#include "foundation/file_io.h"
#include "foundation/json/reader.h"
#include "foundation/json/writer.h"

#include <limits>
#include <system_error>

namespace velmora {

namespace {

// The range is checked on the wide value before the cast, since 2147483648 would come out of a
// 32-bit int as a different number. A fraction, a string or an absent key yields nullopt too.
std::optional<int> read_coordinate(JsonObject const& fields, std::string_view key)
{
    auto const* value = fields.find(key);
    if (!value || !value->is_number() || !value->as_number().is_integer())
        return std::nullopt;
    auto const number = value->as_number().as_signed();
    if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*number);
}

bool read_flag(JsonObject const& fields, std::string_view key, bool fallback)
{
    auto const* value = fields.find(key);
    if (!value || !value->is_bool())
        return fallback;
    return value->as_bool();
}

}

WindowPlace record_window_place(std::optional<WindowPlace> const& earlier, WindowSnapshot const& now)
{
    WindowPlace place;
    if (earlier) {
        place.x = earlier->x;
        place.y = earlier->y;
    }
    // With an earlier place of (100, 50) and a snapshot maximized at (0, 0), the result keeps
    // (100, 50) and sets maximized. Without an earlier place the position stays absent.
    if (!now.maximized && !now.minimized) {
        place.x = now.x;
        place.y = now.y;
    }
    place.maximized = now.maximized;
    place.decorations = now.decorations;
    place.fullscreen = now.fullscreen;
    return place;
}

WindowStates parse_window_states(std::string_view text)
{
    WindowStates states;
    auto document = parse_json(text);
    if (document.is_error() || !document.value().is_object())
        return states;
    for (auto const& [label, entry] : document.value().as_object()) {
        if (!entry.is_object())
            continue;
        auto const& fields = entry.as_object();
        WindowPlace place;
        auto const x = read_coordinate(fields, "x");
        auto const y = read_coordinate(fields, "y");
        // A position is only useful whole.
        if (x && y) {
            place.x = x;
            place.y = y;
        }
        place.maximized = read_flag(fields, "maximized", false);
        place.decorations = read_flag(fields, "decorations", true);
        place.fullscreen = read_flag(fields, "fullscreen", false);
        states.insert_or_assign(label, place);
    }
    return states;
}

std::string write_window_states(WindowStates const& states)
{
    JsonObject document;
    for (auto const& [label, place] : states) {
        JsonObject fields;
        // Half a position is left out, matching the parser, which accepts x and y only together.
        if (place.x && place.y) {
            fields.set("x", JsonValue(*place.x));
            fields.set("y", JsonValue(*place.y));
        }
        fields.set("maximized", JsonValue(place.maximized));
        fields.set("decorations", JsonValue(place.decorations));
        fields.set("fullscreen", JsonValue(place.fullscreen));
        document.set(label, JsonValue(std::move(fields)));
    }
    return write_json(JsonValue(std::move(document)), JsonLayout::Pretty);
}

WindowStates load_window_states(std::filesystem::path const& file)
{
    auto text = read_file_text(file);
    if (text.is_error())
        return {};
    return parse_window_states(text.value());
}

Result<void> save_window_states(std::filesystem::path const& file, WindowStates const& states)
{
    std::error_code error;
    // A folder that already exists is no error here.
    std::filesystem::create_directories(file.parent_path(), error);
    if (error)
        return AppError::io_from_errno(error.value());
    return replace_file_atomically(file, write_window_states(states));
}

}
