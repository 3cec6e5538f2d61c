#include "foundation/failure_report.h"

#include "foundation/logging.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace velmora {
namespace {

TEST(ErrorForUiTest, AnswersTheDisplayTextUnmasked)
{
    struct Row {
        AppError error;
        char const* expected;
    };
    Row const rows[] = {
        { AppError::api("Not Found", 404), "Not Found" },
        { AppError::not_connected("s-1"), "session s-1 is not connected" },
        { AppError::amqp("cannot reach amqp://guest:pw@broker:5672/"), "AMQP: cannot reach amqp://guest:pw@broker:5672/" },
    };
    for (auto const& row : rows) {
        auto const value = error_for_ui(row.error);
        ASSERT_TRUE(value.is_string());
        EXPECT_EQ(value.as_string(), row.expected);
    }
}

// Each test logs into a folder of its own and reads the active file back.
class LogCommandFailureTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path() / fmt::format("velmora-failure-report-{}-{}", getpid(), m_counter++);
        std::filesystem::remove_all(m_folder);
        start_logging(default_log_settings(m_folder).levels);
    }

    void TearDown() override { std::filesystem::remove_all(m_folder); }

    void start_logging(LevelRules levels)
    {
        auto settings = default_log_settings(m_folder);
        settings.levels = std::move(levels);
        auto const started = init_logging(std::move(settings));
        ASSERT_FALSE(started.is_error()) << started.error().display();
    }

    std::vector<std::string> log_lines()
    {
        flush_log();
        std::vector<std::string> lines;
        std::ifstream file(m_folder / "velmora.log");
        for (std::string line; std::getline(file, line);)
            lines.push_back(line);
        return lines;
    }

    static bool ends_with(std::string const& line, std::string const& suffix)
    {
        return line.size() >= suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0;
    }

    std::filesystem::path m_folder;
    static inline int m_counter { 0 };
};

struct LevelCase {
    char const* name;
    AppError error;
    char const* shown_level;
};

void PrintTo(LevelCase const& row, std::ostream* out)
{
    *out << row.name;
}

class LogCommandFailureLevelTest
    : public LogCommandFailureTest
    , public testing::WithParamInterface<LevelCase> { };

TEST_P(LogCommandFailureLevelTest, WritesOneLineAtTheKindsLevel)
{
    auto const& row = GetParam();
    auto const result = log_command_failure("do_it", Result<int>(row.error));

    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error().display(), row.error.display());
    auto const lines = log_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(ends_with(lines[0], fmt::format(" {} [logging] do_it failed: {}", row.shown_level, row.error.display())))
        << lines[0];
}

INSTANTIATE_TEST_SUITE_P(EveryKind, LogCommandFailureLevelTest,
    testing::Values(
        LevelCase { "Api", AppError::api("Object Not Found", 404), "WARN " },
        LevelCase { "Request", AppError::request("timed out"), "WARN " },
        LevelCase { "Amqp", AppError::amqp("channel closed"), "WARN " },
        LevelCase { "Io", AppError::io("disk full"), "ERROR" },
        LevelCase { "Secret", AppError::secret("locked"), "ERROR" },
        LevelCase { "SshTunnel", AppError::ssh_tunnel("refused"), "WARN " },
        LevelCase { "NotFound", AppError::not_found("thing"), "WARN " },
        LevelCase { "InvalidInput", AppError::invalid_input("bad"), "WARN " },
        LevelCase { "NotConnected", AppError::not_connected("s-9"), "WARN " },
        LevelCase { "ReadOnly", AppError::read_only("This connection is read-only."), "WARN " },
        LevelCase { "MissingSecret", AppError::missing_secret("The saved password is missing."), "WARN " }),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(LogCommandFailureTest, MissingProfileIsOneWarnLine)
{
    auto const result = log_command_failure("get_connection_profile", Result<std::string>(AppError::not_found("connection profile X")));

    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(error_for_ui(result.error()).as_string(), "not found: connection profile X");
    auto const lines = log_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(ends_with(lines[0], " WARN  [logging] get_connection_profile failed: not found: connection profile X")) << lines[0];
}

TEST_F(LogCommandFailureTest, MissingFileIsAnErrorLine)
{
    auto const missing = m_folder / "no-such-file";
    ASSERT_EQ(std::fopen(missing.c_str(), "r"), nullptr);
    auto const error = AppError::io_from_errno(errno);

    auto const result = log_command_failure("read_text_file", Result<std::string>(error));

    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(result.error().display(), "io error: No such file or directory");
    auto const lines = log_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(ends_with(lines[0], " ERROR [logging] read_text_file failed: io error: No such file or directory")) << lines[0];
}

TEST_F(LogCommandFailureTest, FilteredLevelWritesNothingAndKeepsTheResult)
{
    start_logging(LevelRules { LogLevel::Error, {} });

    auto const dropped = log_command_failure("get_connection_profile", Result<std::string>(AppError::not_found("connection profile X")));
    ASSERT_TRUE(dropped.is_error());
    EXPECT_EQ(error_for_ui(dropped.error()).as_string(), "not found: connection profile X");
    EXPECT_TRUE(log_lines().empty());

    // The same filter still lets an Error line through.
    auto const kept = log_command_failure("export_connections", Result<void>(AppError::secret("locked")));
    ASSERT_TRUE(kept.is_error());
    auto const lines = log_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(ends_with(lines[0], " ERROR [logging] export_connections failed: secret store error: locked")) << lines[0];
}

TEST_F(LogCommandFailureTest, MasksCredentialsInTheLogOnly)
{
    auto const error = AppError::amqp("connection to amqp://guest:hunter2@broker:5672/%2F refused");

    auto const result = log_command_failure("connect", Result<void>(error));

    ASSERT_TRUE(result.is_error());
    EXPECT_EQ(error_for_ui(result.error()).as_string(), "AMQP: connection to amqp://guest:hunter2@broker:5672/%2F refused");
    auto const lines = log_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(ends_with(lines[0], " WARN  [logging] connect failed: AMQP: connection to amqp://***@broker:5672/%2F refused")) << lines[0];
    EXPECT_EQ(lines[0].find("hunter2"), std::string::npos);
}

TEST_F(LogCommandFailureTest, SuccessPassesThroughSilently)
{
    auto const value = log_command_failure("list_connection_profiles", Result<std::vector<int>>(std::vector<int> { 1, 2, 3 }));
    auto const nothing = log_command_failure("disconnect", Result<void>());

    ASSERT_FALSE(value.is_error());
    EXPECT_EQ(value.value(), (std::vector<int> { 1, 2, 3 }));
    EXPECT_FALSE(nothing.is_error());
    EXPECT_TRUE(log_lines().empty());
}

}
}
