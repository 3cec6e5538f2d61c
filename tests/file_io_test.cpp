#include "file_io.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace velmora {
namespace {

using test_support::read_file;
using test_support::TempFolder;

size_t entries_in(std::filesystem::path const& folder)
{
    size_t count = 0;
    for ([[maybe_unused]] auto const& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

TEST(FileIo, ReadsTextAndRefusesWhatIsNotUtf8OrMissing)
{
    TempFolder folder;
    auto const good = folder.path() / "good.txt";
    auto const bad = folder.path() / "bad.txt";
    ASSERT_FALSE(write_file_in_place(good, "h\xC3\xA9llo").is_error());
    ASSERT_FALSE(write_file_in_place(bad, "\xFF\xFE").is_error());

    EXPECT_EQ(read_file_text(good).value(), "h\xC3\xA9llo");
    EXPECT_EQ(read_file_text(bad).error().display(), "io error: stream did not contain valid UTF-8");
    EXPECT_EQ(read_file_bytes(bad).value(), "\xFF\xFE");
    EXPECT_EQ(read_file_text(folder.path() / "absent").error().display(), "io error: No such file or directory");
    EXPECT_EQ(read_file_text(folder.path()).error().display(), "io error: Is a directory");
}

TEST(FileIo, RefusesAPathWithANulByte)
{
    TempFolder folder;
    std::string const named = (folder.path() / "x").string() + std::string("\0y", 2);
    std::string const expected = "io error: file name contained an unexpected NUL byte";
    EXPECT_EQ(write_file_in_place(named, "a").error().display(), expected);
    EXPECT_EQ(replace_file_atomically(named, "a").error().display(), expected);
    EXPECT_EQ(read_file_bytes(named).error().display(), expected);
    EXPECT_EQ(entries_in(folder.path()), 0u);
}

TEST(FileIo, ReplaceWritesWholeFileAndLeavesNoTemporaryFile)
{
    TempFolder folder;
    auto const target = folder.path() / "data.json";
    ASSERT_FALSE(replace_file_atomically(target, "first, and longer").is_error());
    ASSERT_FALSE(replace_file_atomically(target, "second").is_error());
    EXPECT_EQ(read_file(target), "second");
    EXPECT_EQ(entries_in(folder.path()), 1u);
}

TEST(FileIo, FailedReplaceKeepsTheOldFile)
{
    TempFolder folder;
    auto const missing_folder = folder.path() / "missing" / "data.json";
    EXPECT_EQ(replace_file_atomically(missing_folder, "x").error().display(), "io error: No such file or directory");

    // A target that is a non-empty folder cannot be replaced: the rename fails after the write.
    auto const blocked = folder.path() / "blocked";
    std::filesystem::create_directories(blocked / "inside");
    EXPECT_TRUE(replace_file_atomically(blocked, "x").is_error());
    EXPECT_TRUE(std::filesystem::is_directory(blocked / "inside"));
    EXPECT_EQ(entries_in(folder.path()), 1u);
}

TEST(FileIo, ConcurrentReplacesNeverMixTheirContents)
{
    TempFolder folder;
    auto const target = folder.path() / "data.json";
    std::vector<std::thread> writers;
    for (int writer = 0; writer < 8; ++writer) {
        writers.emplace_back([&, writer] {
            std::string const content(4096, static_cast<char>('a' + writer));
            for (int round = 0; round < 20; ++round)
                EXPECT_FALSE(replace_file_atomically(target, content).is_error());
        });
    }
    for (auto& writer : writers)
        writer.join();
    auto const content = read_file(target);
    ASSERT_EQ(content.size(), 4096u);
    EXPECT_EQ(content, std::string(4096, content[0]));
    EXPECT_EQ(entries_in(folder.path()), 1u);
}

}
}
