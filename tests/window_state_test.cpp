/*
 * Checks how window places are recorded, parsed, written and stored on disk. A live snapshot is
 * merged with the earlier place into a new one, and named places are turned into JSON text and
 * back, first in memory and then through a file. Input that can't be read must give an empty
 * result or default values, not an error. The tests share no state, so they can run in any order.
 */
#include "platform/window_state.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <fstream>

namespace velmora {
namespace {

struct RecordCase {
    char const* name;
    // Empty when nothing was recorded for the window before, which leaves no position to fall back
    // on.
    std::optional<WindowPlace> earlier;
    WindowSnapshot now;
    WindowPlace expected;
};

TEST(WindowState, RecordsThePositionOnlyWhileNeitherMaximizedNorMinimized)
{
    // Place values run x, y, maximized, decorations, fullscreen. The snapshots below have an extra
    // minimized flag after maximized, which is never stored: the minimized case drops -32000,
    // -32000, keeps 100, 50 and ends with maximized false. Full screen doesn't hold back the
    // position, so 5, 6 replaces 100, 50.
    WindowPlace const before { 100, 50, false, true, false };
    RecordCase const cases[] = {
        { "normal window", std::nullopt, { 10, 20, false, false, true, false }, { 10, 20, false, true, false } },
        { "moved", before, { 300, 200, false, false, true, false }, { 300, 200, false, true, false } },
        { "maximized keeps the earlier position", before, { 0, 0, true, false, true, false }, { 100, 50, true, true, false } },
        { "minimized keeps the earlier position", before, { -32000, -32000, false, true, true, false }, { 100, 50, false, true, false } },
        { "maximized without an earlier position", std::nullopt, { 0, 0, true, false, true, false }, { std::nullopt, std::nullopt, true, true, false } },
        { "full screen and undecorated", before, { 5, 6, false, false, false, true }, { 5, 6, false, false, true } },
    };
    for (auto const& test : cases)
        EXPECT_EQ(record_window_place(test.earlier, test.now), test.expected) << test.name;
}

struct ParseCase {
    char const* text;
    WindowStates expected;
};

TEST(WindowState, ReadsTolerantly)
{
    // Missing or wrongly typed flags fall back to decorations true and the other two false, so
    // "decorations": 0 still reads as true. One bad coordinate discards both: 99999999999 doesn't
    // fit a 32-bit integer, so the valid y of 2 goes too. An entry that isn't an object is skipped
    // without losing its neighbours.
    ParseCase const cases[] = {
        { "", {} },
        { "not json", {} },
        { "[]", {} },
        { "null", {} },
        { R"({"main": {"x": 1, "y": 2, "maximized": true, "decorations": false, "fullscreen": true}})",
            { { "main", { 1, 2, true, false, true } } } },
        { R"({"main": {}})", { { "main", { std::nullopt, std::nullopt, false, true, false } } } },
        // A position is kept only whole and only as integers.
        { R"({"main": {"x": 1}})", { { "main", { std::nullopt, std::nullopt, false, true, false } } } },
        { R"({"main": {"x": 1.5, "y": 2}})", { { "main", { std::nullopt, std::nullopt, false, true, false } } } },
        { R"({"main": {"x": -40, "y": -8}})", { { "main", { -40, -8, false, true, false } } } },
        { R"({"main": {"x": 99999999999, "y": 2}})", { { "main", { std::nullopt, std::nullopt, false, true, false } } } },
        { R"({"main": {"maximized": "yes", "decorations": 0}})", { { "main", { std::nullopt, std::nullopt, false, true, false } } } },
        { R"({"main": 5, "other": {"x": 3, "y": 4}})", { { "other", { 3, 4, false, true, false } } } },
    };
    for (auto const& test : cases)
        EXPECT_EQ(parse_window_states(test.text), test.expected) << test.text;
}

TEST(WindowState, WritesWhatItReads)
{
    // The second entry has no position, so its x and y keys must be left out, not written as null.
    WindowStates const states {
        { "main", { 12, -3, true, true, false } },
        { "other", { std::nullopt, std::nullopt, false, false, true } },
    };
    auto const text = write_window_states(states);
    // The comparison is exact, so key order, two-space indentation and the lack of a final newline
    // all count.
    EXPECT_EQ(text, R"({
  "main": {
    "x": 12,
    "y": -3,
    "maximized": true,
    "decorations": true,
    "fullscreen": false
  },
  "other": {
    "maximized": false,
    "decorations": false,
    "fullscreen": true
  }
})");
    EXPECT_EQ(parse_window_states(text), states);
}

TEST(WindowState, FileRoundTripAndMissingOrBrokenFiles)
{
    test_support::TempFolder folder;
    // Nothing here creates the nested folder, so saving has to do it.
    auto const file = folder.path() / "nested" / window_state_file_name;
    EXPECT_TRUE(load_window_states(file).empty());

    WindowStates const states { { "main", { 40, 60, false, true, false } } };
    ASSERT_FALSE(save_window_states(file, states).is_error());
    EXPECT_EQ(load_window_states(file), states);

    // The temporary stream closes at the end of the statement, so the cut-off JSON is on disk
    // before the load. Truncating removes the valid content saved above.
    std::ofstream(file, std::ios::trunc) << "{\"main\": {\"x\": ";
    EXPECT_TRUE(load_window_states(file).empty());
}

TEST(WindowState, FileName)
{
    EXPECT_EQ(window_state_file_name, ".window-state.json");
}

}
}
