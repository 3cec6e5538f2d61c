#include "foundation/folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include <fmt/format.h>
#include <unistd.h>

using namespace velmora;

namespace {

// Sets or clears environment variables for one test and puts the old values back afterwards.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(std::map<std::string, std::optional<std::string>> const& values)
    {
        for (auto const& [name, value] : values) {
            auto const* old = std::getenv(name.c_str());
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
            apply(name, value);
        }
    }
    ~ScopedEnvironment()
    {
        for (auto const& [name, value] : m_saved)
            apply(name, value);
    }
    ScopedEnvironment(ScopedEnvironment const&) = delete;
    ScopedEnvironment& operator=(ScopedEnvironment const&) = delete;

private:
    static void apply(std::string const& name, std::optional<std::string> const& value)
    {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

    std::map<std::string, std::optional<std::string>> m_saved;
};

struct FolderCase {
    char const* name;
    std::optional<std::string> xdg_data_home;
    std::optional<std::string> xdg_state_home;
    std::optional<std::string> home;
    // Empty when the lookup must fail with "unknown path".
    std::string data_folder;
    std::string log_folder;
    std::string log_display;
};

void PrintTo(FolderCase const& row, std::ostream* out)
{
    *out << row.name;
}

std::string text_of(Result<std::filesystem::path> const& result)
{
    if (result.is_error())
        return {};
    return result.value().string();
}

class FolderLookup : public testing::TestWithParam<FolderCase> { };

TEST_P(FolderLookup, FindsBothFoldersOrUnknownPath)
{
    auto const& row = GetParam();
    ScopedEnvironment environment({ { "XDG_DATA_HOME", row.xdg_data_home }, { "XDG_STATE_HOME", row.xdg_state_home }, { "HOME", row.home } });

    auto const data = data_dir();
    auto const logs = application_log_dir();
    EXPECT_EQ(text_of(data), row.data_folder);
    EXPECT_EQ(text_of(logs), row.log_folder);
    EXPECT_EQ(text_of(log_dir()), row.log_folder);
    EXPECT_EQ(log_dir_for_display(), row.log_display);
    for (auto const* result : { &data, &logs }) {
        if (!result->is_error())
            continue;
        EXPECT_EQ(result->error().kind(), AppError::Kind::Io);
        EXPECT_EQ(result->error().text(), "unknown path");
    }
}

INSTANTIATE_TEST_SUITE_P(Environment, FolderLookup,
    testing::Values(
        FolderCase { "xdg_set", "/x/data", "/x/state", "/home/u", "/x/data/com.tarnweld.velmora",
            "/x/state/com.tarnweld.velmora/logs", "/x/state/com.tarnweld.velmora/logs" },
        FolderCase { "xdg_unset_home_set", std::nullopt, std::nullopt, "/home/u", "/home/u/.local/share/com.tarnweld.velmora",
            "/home/u/.local/state/com.tarnweld.velmora/logs", "/home/u/.local/state/com.tarnweld.velmora/logs" },
        FolderCase { "relative_xdg_ignored", "x/data", "x/state", "/home/u", "/home/u/.local/share/com.tarnweld.velmora",
            "/home/u/.local/state/com.tarnweld.velmora/logs", "/home/u/.local/state/com.tarnweld.velmora/logs" },
        FolderCase { "empty_xdg_ignored", "", "", "/home/u", "/home/u/.local/share/com.tarnweld.velmora",
            "/home/u/.local/state/com.tarnweld.velmora/logs", "/home/u/.local/state/com.tarnweld.velmora/logs" },
        FolderCase { "nothing_set", std::nullopt, std::nullopt, std::nullopt, "", "", "unknown (unknown path)" },
        FolderCase { "relative_home_only", std::nullopt, std::nullopt, "home/u", "", "", "unknown (unknown path)" },
        FolderCase { "only_data_xdg", "/x/data", std::nullopt, std::nullopt, "/x/data/com.tarnweld.velmora", "",
            "unknown (unknown path)" },
        FolderCase { "undecodable_bytes_shown_as_replacement", std::nullopt, "/x/st\xFF" "ate\xE2\x82", "/home/u",
            "/home/u/.local/share/com.tarnweld.velmora", "/x/st\xFF" "ate\xE2\x82/com.tarnweld.velmora/logs",
            "/x/st\xEF\xBF\xBD" "ate\xEF\xBF\xBD/com.tarnweld.velmora/logs" }),
    [](auto const& info) { return std::string(info.param.name); });

TEST(FolderLookup, NoPackagedInstallOnThisPlatform)
{
    EXPECT_EQ(package_local_state_dir(), std::nullopt);
}

TEST(FolderLookup, CreatesNothing)
{
    auto const root = std::filesystem::temp_directory_path() / fmt::format("velmora-folders-{}", ::getpid());
    std::filesystem::remove_all(root);
    ScopedEnvironment environment({ { "XDG_DATA_HOME", std::nullopt }, { "XDG_STATE_HOME", std::nullopt }, { "HOME", root.string() } });

    ASSERT_FALSE(data_dir().is_error());
    ASSERT_FALSE(application_log_dir().is_error());
    (void)log_dir_for_display();
    EXPECT_FALSE(std::filesystem::exists(root));
}

}
