// Modules include only their own layer or lower ones, so low layers stay usable and testable alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace {

// Lowest first, by folder: the foundation (with the coroutine runtime), the platform layer, secrets,
// connection profiles, SSH, the broker clients, the application's shared state, the command bodies, and the
// application's start-up. -1: a path outside every layer, which the test refuses too.
int layer_of(std::string const& path)
{
    if (path == "app/state.h" || path.starts_with("app/window_size."))
        return 6;
    struct Folder {
        char const* prefix;
        int layer;
    };
    static Folder const folders[] = { { "foundation/", 0 }, { "platform/", 1 }, { "secrets/", 2 }, { "profiles/", 3 }, { "ssh/", 4 },
        { "rmq/", 5 }, { "commands/", 7 }, { "app/", 8 } };
    for (auto const& folder : folders) {
        if (path.starts_with(folder.prefix))
            return folder.layer;
    }
    return -1;
}

TEST(IncludeLayers, EachFolderIsOneLayer)
{
    struct Row {
        char const* path;
        int layer;
    };
    Row const rows[] = {
        { "foundation/result.h", 0 },
        { "foundation/runtime/async.h", 0 },
        { "foundation/json/reader.h", 0 },
        { "platform/gtk/desktop_app.h", 1 },
        { "secrets/secret_store.h", 2 },
        { "profiles/models/connection_profile.h", 3 },
        { "ssh/ssh_tunnel.h", 4 },
        { "rmq/amqp/amqp_connection.h", 5 },
        { "app/state.h", 6 },
        { "app/window_size.h", 6 },
        { "commands/dispatch.h", 7 },
        { "app/setup.h", 8 },
        { "app/main.cpp", 8 },
        { "main.cpp", -1 },
        { "json/reader.h", -1 },
    };
    for (auto const& row : rows)
        EXPECT_EQ(layer_of(row.path), row.layer) << row.path;
}

TEST(IncludeLayers, NoModuleIncludesAHigherLayer)
{
    std::filesystem::path const source = VELMORA_SOURCE_DIR "/src";
    std::regex const include_line(R"(^\s*#\s*include\s*"([^"]+)\")");
    size_t files = 0;
    for (auto const& entry : std::filesystem::recursive_directory_iterator(source)) {
        if (!entry.is_regular_file())
            continue;
        auto const path = std::filesystem::relative(entry.path(), source).generic_string();
        ++files;
        EXPECT_GE(layer_of(path), 0) << path << " lies outside every layer";
        std::ifstream input(entry.path());
        std::string line;
        while (std::getline(input, line)) {
            std::smatch match;
            if (!std::regex_search(line, match, include_line))
                continue;
            auto const included = match[1].str();
            if (!std::filesystem::exists(source / included))
                continue;
            EXPECT_LE(layer_of(included), layer_of(path)) << path << " includes " << included << ", a higher layer";
        }
    }
    EXPECT_GT(files, 0u);
}

}
