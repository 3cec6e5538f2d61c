// Modules include only their own layer or lower ones, so low layers stay usable and testable alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace {

// Lowest first: shared building blocks, the platform layer, the concern modules, shared state,
// the command bodies, and the start-up code.
int layer_of(std::string const& path)
{
    if (path.starts_with("platform/"))
        return 1;
    if (path.starts_with("state."))
        return 3;
    if (path.starts_with("commands") || path.starts_with("dispatch"))
        return 4;
    if (path.starts_with("lib.") || path.starts_with("setup.") || path == "main.cpp")
        return 5;
    if (path.starts_with("foundation/"))
        return 0;
    return 2;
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
        std::ifstream input(entry.path());
        std::string line;
        while (std::getline(input, line)) {
            std::smatch match;
            if (!std::regex_search(line, match, include_line))
                continue;
            auto const included = match[1].str();
            if (!std::filesystem::exists(source / included))
                continue;
            EXPECT_LE(layer_of(included), layer_of(path)) << path << " includes " << included;
        }
    }
    EXPECT_GT(files, 0u);
}

}
