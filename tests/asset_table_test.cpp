/*
 * Compares the asset table compiled into the program with the UI build output on disk, then checks
 * its order, exact lookup and handling of damaged data. The first test needs the built files to be
 * present in the build directory.
 */
#include "platform/asset_table.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace velmora {
namespace {


TEST(AssetTable, EmbedsEveryFileOfTheBuildOutputUnchanged)
{
    std::filesystem::path const dist = VELMORA_BINARY_DIR "/ui/dist";
    auto const table = AssetTable::embedded();
    size_t files = 0;
    for (auto const& entry : std::filesystem::recursive_directory_iterator(dist)) {
        if (!entry.is_regular_file())
            continue;
        // Counting the files lets the size check below catch entries that no longer have a file,
        // which the loop alone would miss.
        ++files;
        auto const key = std::string("/").append(std::filesystem::relative(entry.path(), dist).generic_string());
        auto const bytes = table.get(key);
        ASSERT_TRUE(bytes.has_value()) << key;
        EXPECT_EQ(*bytes, test_support::read_file(entry.path())) << key;
    }
    EXPECT_EQ(table.list().size(), files);
    EXPECT_NE(table.find("/index.html"), nullptr);
}

TEST(AssetTable, KeysAreSortedAndStoredCompressed)
{
    auto const entries = AssetTable::embedded().list();
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(), [](auto const& a, auto const& b) { return a.key < b.key; }));
    auto const* index = AssetTable::embedded().find("/index.html");
    ASSERT_NE(index, nullptr);
    // Finding the plain doctype at the start would mean the page was stored uncompressed.
    EXPECT_NE(std::string_view(reinterpret_cast<char const*>(index->compressed.data()), index->compressed.size()).substr(0, 15), "<!doctype html>");
}

TEST(AssetTable, LooksUpExactKeysOnly)
{
    auto const table = AssetTable::embedded();
    for (auto const* key : { "", "index.html", "/INDEX.HTML", "/index.htm", "/index.html/", "/missing.js" })
        EXPECT_FALSE(table.get(key).has_value()) << key;
}

TEST(AssetTable, DamagedDataGivesNothing)
{
    auto const* index = AssetTable::embedded().find("/index.html");
    ASSERT_NE(index, nullptr);
    // Half of a valid stream must fail outright instead of yielding the part that could be
    // decoded.
    auto const truncated = index->compressed.first(index->compressed.size() / 2);
    EXPECT_FALSE(brotli_decompress(truncated).has_value());
    std::array<unsigned char, 4> const garbage { 0xff, 0xff, 0xff, 0xff };
    EXPECT_FALSE(brotli_decompress(garbage).has_value());
}

}
}
