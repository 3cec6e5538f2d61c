#include "commands/window_commands.h"

#include "app/window_size.h"
#include "support/fake_app.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <thread>

using namespace velmora;
using namespace velmora::test_support;

namespace {

TEST(ShortestDecimal, WritesTheShortestPlainDigits)
{
    struct Row {
        double value;
        std::string text;
    };
    Row const rows[] = {
        { 1024, "1024" },
        { 899.5, "899.5" },
        { 0.1, "0.1" },
        { -0.0, "-0" },
        { 16384.000001, "16384.000001" },
        { 1e20, "100000000000000000000" },
        { 1.5e-7, "0.00000015" },
        // Large whole numbers keep their shortest digits and are filled up with zeros, not written exactly.
        { 1e23, "100000000000000000000000" },
        { 123456789012345678901234567890.0, "123456789012345680000000000000" },
        { -1e22, "-10000000000000000000000" },
        { 1e308, "1" + std::string(308, '0') },
        { 5e-324, "0." + std::string(323, '0') + "5" },
        { std::numeric_limits<double>::infinity(), "inf" },
        { -std::numeric_limits<double>::infinity(), "-inf" },
        { std::numeric_limits<double>::quiet_NaN(), "NaN" },
    };
    for (auto const& row : rows)
        EXPECT_EQ(shortest_decimal(row.value), row.text);
}

class RememberWindowSizeTest : public ::testing::Test {
protected:
    std::filesystem::path file() const { return m_data.path() / "com.tarnweld.velmora" / "window-size.json"; }

    LogCapture m_log;
    TempFolder m_data;
    ScopedEnvironment m_data_home { "XDG_DATA_HOME", m_data.path().string() };
};

TEST_F(RememberWindowSizeTest, WritesUsableSizesCompactlyAndCreatesTheFolder)
{
    ASSERT_FALSE(remember_window_size(900, 600).is_error());
    EXPECT_EQ(read_file(file()), R"({"width":900.0,"height":600.0})");
    ASSERT_FALSE(remember_window_size(1200.5, 16384).is_error());
    EXPECT_EQ(read_file(file()), R"({"width":1200.5,"height":16384.0})");
    // What it writes is what start-up reads.
    auto saved = window_size::read_saved(read_file(file()));
    ASSERT_FALSE(saved.is_error());
    EXPECT_EQ(saved.value(), (window_size::Saved { 1200.5, 16384 }));
    EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(RememberWindowSizeTest, RefusesUnusableSizesWithoutTouchingTheFileOrTheLog)
{
    ASSERT_FALSE(remember_window_size(1400, 900).is_error());
    struct Row {
        double width;
        double height;
        char const* text;
    };
    Row const rows[] = {
        { 899.5, 700, "invalid input: window size 899.5x700" },
        { 1024, 599, "invalid input: window size 1024x599" },
        { 16384.5, 900, "invalid input: window size 16384.5x900" },
        { 1400, 1e20, "invalid input: window size 1400x100000000000000000000" },
        { 1e23, 700, "invalid input: window size 100000000000000000000000x700" },
    };
    for (auto const& row : rows) {
        auto remembered = remember_window_size(row.width, row.height);
        ASSERT_TRUE(remembered.is_error());
        EXPECT_EQ(remembered.error().display(), row.text);
    }
    EXPECT_EQ(read_file(file()), R"({"width":1400.0,"height":900.0})");
    EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(RememberWindowSizeTest, FailsWithoutADataFolder)
{
    ScopedEnvironment no_data_home("XDG_DATA_HOME", std::nullopt);
    ScopedEnvironment no_home("HOME", std::nullopt);
    auto remembered = remember_window_size(1400, 900);
    ASSERT_TRUE(remembered.is_error());
    EXPECT_EQ(remembered.error().display(), "invalid input: unknown path");
    EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(RememberWindowSizeTest, OverlappingCallsLeaveOneWholeFile)
{
    std::set<std::string> written;
    std::vector<std::thread> callers;
    for (int caller = 0; caller < 8; ++caller) {
        double const width = 1000 + caller;
        written.insert(window_size::write_saved({ width, 700 }));
        callers.emplace_back([width] {
            for (int round = 0; round < 25; ++round)
                EXPECT_FALSE(remember_window_size(width, 700).is_error());
        });
    }
    for (auto& caller : callers)
        caller.join();
    EXPECT_EQ(written.count(read_file(file())), 1u);
    std::vector<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(file().parent_path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string> { "window-size.json" });
}

}
