/*
 * Runs open_log_dir against an app that records or refuses what it is given and against the
 * headless app, and checks the folder, the exact error text and the captured log. The fixture
 * points XDG_STATE_HOME at a temporary folder, and logs() rebuilds the expected path from that
 * same folder. An opener failure must surface twice with the same text: in the returned error and
 * as one ERROR line in the log.
 */
#include "commands/log_dir_command.h"

#include "platform/headless_app.h"
#include "support/fake_app.h"
#include "support/files.h"

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test_support;

namespace {

class OpenLogDirTest : public ::testing::Test {
protected:
    std::filesystem::path logs() const { return m_state.path() / "com.tarnweld.velmora" / "logs"; }

    LogCapture m_log;
    TempFolder m_state;
    // The initialiser reads m_state, so m_state has to be declared first; destruction runs in
    // reverse, so this guard goes before the folder it names.
    ScopedEnvironment m_state_home { "XDG_STATE_HOME", m_state.path().string() };
};

TEST_F(OpenLogDirTest, CreatesTheFolderAndHandsItToTheOpener)
{
    FakeApp app;
    ASSERT_FALSE(open_log_dir(app).is_error());
    EXPECT_TRUE(std::filesystem::is_directory(logs()));
    EXPECT_EQ(app.opened, std::vector<std::string> { logs().string() });
    EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(OpenLogDirTest, AnOpenerFailureIsAnIoErrorNamingTheFolder)
{
    FakeApp app;
    app.refuse_open = true;
    auto opened = open_log_dir(app);
    ASSERT_TRUE(opened.is_error());
    auto const text = fmt::format("io error: couldn't open the logs folder ({}): no opener for folders", logs().string());
    EXPECT_EQ(opened.error().display(), text);
    EXPECT_EQ(m_log.lines(), std::vector<std::string> { "ERROR [logging] open_log_dir failed: " + text });
}

TEST_F(OpenLogDirTest, TheHeadlessAppHasNothingToOpenWith)
{
    HeadlessApp app(1);
    auto opened = open_log_dir(app);
    ASSERT_TRUE(opened.is_error());
    EXPECT_EQ(opened.error().display(),
        fmt::format("io error: couldn't open the logs folder ({0}): there is no desktop session to open {0} with", logs().string()));
}

TEST_F(OpenLogDirTest, FailsWithoutALogFolder)
{
    ScopedEnvironment no_state_home("XDG_STATE_HOME", std::nullopt);
    ScopedEnvironment no_home("HOME", std::nullopt);
    FakeApp app;
    auto opened = open_log_dir(app);
    ASSERT_TRUE(opened.is_error());
    EXPECT_EQ(opened.error().display(), "io error: unknown path");
    EXPECT_TRUE(app.opened.empty());
}

}
