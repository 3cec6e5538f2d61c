#include "app/window_size.h"

#include "support/fake_app.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <future>
#include <limits>

using namespace velmora;
using namespace velmora::test_support;

namespace {

TEST(SavedReader, ReadsTheObjectAndArrayFormsAndRefusesEverythingElse)
{
    struct Row {
        char const* text;
        std::optional<window_size::Saved> expected;
    };
    Row const rows[] = {
        { R"({"width":1400,"height":900})", window_size::Saved { 1400, 900 } },
        { R"({"height":900.0,"width":1200.5})", window_size::Saved { 1200.5, 900 } },
        { " \n\t[1400, 900] \r\n", window_size::Saved { 1400, 900 } },
        { R"({"width":1.4e3,"height":9E2})", window_size::Saved { 1400, 900 } },
        { R"({"width":1400,"height":900,"x":[1,{"y":null}]})", window_size::Saved { 1400, 900 } },
        { R"({"width":-5,"height":0})", window_size::Saved { -5, 0 } },
        { R"({"width":1400})", std::nullopt },
        { R"({"Width":1400,"height":900})", std::nullopt },
        { R"({"width":1400,"height":900,"width":1000})", std::nullopt },
        { R"({"width":"1400","height":900})", std::nullopt },
        { R"({"width":null,"height":900})", std::nullopt },
        { R"({"width":1400,"height":900}x)", std::nullopt },
        { R"({"width":1400,"height":900}{})", std::nullopt },
        { "[1400]", std::nullopt },
        { "[1400,900,1]", std::nullopt },
        { "null", std::nullopt },
        { "1400", std::nullopt },
        { "", std::nullopt },
        { R"({"width":1400,"height":900)", std::nullopt },
    };
    for (auto const& row : rows) {
        auto const saved = window_size::read_saved(row.text);
        if (!row.expected) {
            EXPECT_TRUE(saved.is_error()) << row.text;
            continue;
        }
        ASSERT_FALSE(saved.is_error()) << row.text << ": " << saved.error().to_string();
        EXPECT_EQ(saved.value(), *row.expected) << row.text;
    }
}

TEST(SavedReader, WritesCompactJsonWithFractions)
{
    EXPECT_EQ(window_size::write_saved({ 1400, 900 }), R"({"width":1400.0,"height":900.0})");
    EXPECT_EQ(window_size::write_saved({ 1200.5, 700 }), R"({"width":1200.5,"height":700.0})");
}

TEST(UsableWindowSize, KeepsInclusiveBoundsAndNeverClamps)
{
    double const infinity = std::numeric_limits<double>::infinity();
    double const nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        double width;
        double height;
        bool usable;
    };
    Row const rows[] = {
        { 900, 600, true },
        { 16384, 16384, true },
        { 1200.5, 700, true },
        { 800, 700, false },
        { 899.9, 600, false },
        { 900, 599.5, false },
        { 16384.5, 900, false },
        { 1400, 16384.5, false },
        { infinity, 900, false },
        { 1400, nan, false },
    };
    for (auto const& row : rows)
        EXPECT_EQ(window_size::is_usable({ row.width, row.height }), row.usable) << row.width << " x " << row.height;
}

class RestoreWindowSizeTest : public ::testing::Test {
protected:
    void write(std::string const& bytes)
    {
        std::ofstream(m_data.path() / "window-size.json", std::ios::binary) << bytes;
    }

    LogCapture m_log;
    TempFolder m_data;
    std::shared_ptr<FakeWindow> m_window { std::make_shared<FakeWindow>() };
    FakeApp m_app { m_window };
};

TEST_F(RestoreWindowSizeTest, AppliesUsableSizesAndWarnsAboutUnusableOnes)
{
    using Sizes = std::vector<std::pair<double, double>>;
    struct Row {
        std::optional<std::string> file;
        Sizes applied;
        std::vector<std::string> lines;
    };
    std::string const unusable = "WARN  [window_size] ignoring an unusable window-size.json";
    Row const rows[] = {
        { std::nullopt, {}, {} },
        { std::string("{\"width\":\xff}"), {}, {} },
        { R"({"width":1200.5,"height":700})", { { 1200.5, 700 } }, {} },
        { "[1400, 900]", { { 1400, 900 } }, {} },
        { R"({"width":800,"height":700})", {}, { unusable } },
        { R"({"width":16384.5,"height":700})", {}, { unusable } },
        { R"({"width":1400})", {}, { unusable } },
        { "null", {}, { unusable } },
        { R"({"width":1400,"height":900} trailing)", {}, { unusable } },
    };
    for (auto const& row : rows) {
        LogCapture log;
        std::filesystem::remove(m_data.path() / "window-size.json");
        if (row.file)
            write(*row.file);
        m_window->sizes.clear();

        restore_window_size(m_app, m_data.path());

        EXPECT_EQ(m_window->sizes, row.applied) << row.file.value_or("(no file)");
        EXPECT_EQ(log.lines(), row.lines) << row.file.value_or("(no file)");
        // The file is only ever read here.
        if (row.file) {
            EXPECT_EQ(read_file(m_data.path() / "window-size.json"), *row.file);
        }
    }
}

TEST_F(RestoreWindowSizeTest, ReportsARefusedSize)
{
    write("[1400, 900]");
    m_window->refuse_size = true;
    restore_window_size(m_app, m_data.path());
    EXPECT_EQ(m_log.lines(), std::vector<std::string> { "WARN  [window_size] couldn't restore the window's size: the window is gone" });
}

TEST_F(RestoreWindowSizeTest, DoesNothingWithoutAWindow)
{
    write(R"({"width":800,"height":700})");
    FakeApp windowless;
    restore_window_size(windowless, m_data.path());
    EXPECT_TRUE(m_log.lines().empty());
}

// One worker, held busy while the events arrive, so the delayed tasks all run once it is released, in the
// order their delays end; a marker scheduled after the events runs after every one of them.
class PlaceSavingTest : public ::testing::Test {
protected:
    void hold_worker() { m_app.runtime().spawn([future = m_release.get_future().share()] { future.wait(); }); }
    void release_worker() { m_release.set_value(); }
    void wait_for_marker()
    {
        std::promise<void> ran;
        m_app.runtime().spawn_after(place_save_delay, [&] { ran.set_value(); });
        ASSERT_EQ(ran.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    }

    LogCapture m_log;
    FakeApp m_app { std::make_shared<FakeWindow>(), 1 };
    PlaceGeneration m_generation { std::make_shared<std::atomic<std::uint64_t>>(0) };
    std::promise<void> m_release;
};

TEST_F(PlaceSavingTest, ABurstOfMovesAndResizesSavesOnce)
{
    hold_worker();
    for (int i = 0; i < 10; ++i)
        on_main_window_event(m_app, m_generation, i % 2 ? WindowEvent::Moved : WindowEvent::Resized);
    std::promise<void> marker;
    m_app.runtime().spawn_after(place_save_delay, [&] { marker.set_value(); });
    release_worker();
    ASSERT_EQ(marker.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);

    EXPECT_EQ(m_generation->load(), 10u);
    EXPECT_EQ(m_app.saves.load(), 1);
    EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(PlaceSavingTest, EachQuietPeriodEndsWithItsOwnSave)
{
    on_main_window_event(m_app, m_generation, WindowEvent::Moved);
    ASSERT_TRUE(eventually([&] { return m_app.saves.load() == 1; }));
    hold_worker();
    on_main_window_event(m_app, m_generation, WindowEvent::Resized);
    on_main_window_event(m_app, m_generation, WindowEvent::Moved);
    release_worker();
    wait_for_marker();
    EXPECT_EQ(m_generation->load(), 3u);
    EXPECT_EQ(m_app.saves.load(), 2);
    EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(PlaceSavingTest, OtherEventsScheduleNothing)
{
    on_main_window_event(m_app, m_generation, WindowEvent::Other);
    wait_for_marker();
    EXPECT_EQ(m_generation->load(), 0u);
    EXPECT_EQ(m_app.saves.load(), 0);
}

TEST_F(PlaceSavingTest, AFailedSaveIsOneWarnLine)
{
    m_app.refuse_save = true;
    on_main_window_event(m_app, m_generation, WindowEvent::Moved);
    wait_for_marker();
    EXPECT_EQ(m_app.saves.load(), 1);
    EXPECT_EQ(m_log.lines(), std::vector<std::string> { "WARN  [app] couldn't save the window's place: io error: disk full" });
}

TEST(ShowWindowFallback, ShowsOnlyAWindowThePageLeftHidden)
{
    std::string const warning = "WARN  [app] the page didn't show the window in time; showing it";
    struct Row {
        char const* name;
        bool visible;
        bool refuse_visibility;
        bool refuse_show;
        int shown;
        std::vector<std::string> lines;
    };
    Row const rows[] = {
        { "shown by the page", true, false, false, 0, {} },
        { "left hidden", false, false, false, 1, { warning } },
        // A window that can't be asked is left alone, silently.
        { "visibility unknown", false, true, false, 0, {} },
        // A refused show is not reported beyond the warning.
        { "show refused", false, false, true, 1, { warning } },
    };
    for (auto const& row : rows) {
        LogCapture log;
        auto window = std::make_shared<FakeWindow>();
        window->visible = row.visible;
        window->refuse_visibility = row.refuse_visibility;
        window->refuse_show = row.refuse_show;
        show_window_fallback(window, std::chrono::milliseconds(0));
        EXPECT_EQ(window->shown.load(), row.shown) << row.name;
        EXPECT_EQ(log.lines(), row.lines) << row.name;
    }
}

TEST(ShowWindowFallback, WaitsFourSecondsByDefault)
{
    EXPECT_EQ(std::chrono::milliseconds(show_window_fallback_delay), std::chrono::milliseconds(4000));
    EXPECT_EQ(place_save_delay, std::chrono::milliseconds(600));
}

}
