#include "foundation/file_io.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

TEST(FileIo, CreateExclusivelyWritesAPrivateFileAndNeverReplacesOne)
{
    TempFolder folder;
    auto const target = folder.path() / "secret.key";
    std::vector<unsigned char> const first { 1, 2, 3 };
    std::vector<unsigned char> const second { 9 };
    EXPECT_EQ(create_file_exclusively(target, first).value(), true);
    EXPECT_EQ(create_file_exclusively(target, second).value(), false);
    EXPECT_EQ(read_file(target), "\x01\x02\x03");
    struct stat metadata {};
    ASSERT_EQ(::stat(target.c_str(), &metadata), 0);
    EXPECT_EQ(metadata.st_mode & 0777, 0600u);
    EXPECT_EQ(entries_in(folder.path()), 1u);
    EXPECT_EQ(create_file_exclusively(folder.path() / "missing" / "secret.key", first).error().display(), "io error: No such file or directory");
}

std::vector<std::string> names_in(std::filesystem::path const& folder)
{
    std::vector<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FileIo, RemovesOnlyTheTemporariesOfTheNamedFiles)
{
    struct Row {
        char const* name;
        bool removed;
    };
    Row const rows[] = {
        { "connections.json.K616iU.tmp", true },
        { "secrets.enc.json.AitPRM.tmp", true },
        { "connections.json", false },
        { "notes.txt.K616iU.tmp", false },
        { "connections.json.K616i.tmp", false },
        { "connections.json.K616iUU.tmp", false },
        { "connections.json.K6-6iU.tmp", false },
        { "connections.json.K616iU.tmp.bak", false },
        { "connections.json.K616iU.TMP", false },
        { "xconnections.json.K616iU.tmp", false },
        { "connections.jsonXK616iU.tmp", false },
    };
    TempFolder folder;
    std::vector<std::string> expected_removed;
    std::vector<std::string> expected_kept;
    for (auto const& row : rows) {
        ASSERT_FALSE(write_file_in_place(folder.path() / row.name, "x").is_error());
        (row.removed ? expected_removed : expected_kept).push_back(row.name);
    }
    // Only plain files are ours: a folder or a link with such a name stays, and so does what a link points to.
    std::filesystem::create_directory(folder.path() / "secrets.enc.json.Folder.tmp");
    std::filesystem::create_symlink(folder.path() / "notes.txt.K616iU.tmp", folder.path() / "connections.json.Link00.tmp");
    expected_kept.insert(expected_kept.end(), { "secrets.enc.json.Folder.tmp", "connections.json.Link00.tmp" });
    std::sort(expected_removed.begin(), expected_removed.end());
    std::sort(expected_kept.begin(), expected_kept.end());

    std::string_view const own[] = { "connections.json", "secrets.enc.json" };
    EXPECT_EQ(remove_stale_temporaries(folder.path(), own), expected_removed);
    EXPECT_EQ(names_in(folder.path()), expected_kept);
    EXPECT_TRUE(remove_stale_temporaries(folder.path() / "absent", own).empty());
}

TEST(FileIo, ATemporaryItsWriterStillHoldsStays)
{
    TempFolder folder;
    auto const temporary = folder.path() / "connections.json.Held00.tmp";
    ASSERT_FALSE(write_file_in_place(temporary, "half").is_error());
    int const held = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    std::string_view const own[] = { "connections.json" };
    EXPECT_TRUE(remove_stale_temporaries(folder.path(), own).empty());
    EXPECT_TRUE(std::filesystem::exists(temporary));
    ::close(held);
    EXPECT_EQ(remove_stale_temporaries(folder.path(), own), std::vector<std::string> { "connections.json.Held00.tmp" });
    EXPECT_EQ(entries_in(folder.path()), 0u);
}

// Another instance's start-up clearing the folder never breaks a save in progress.
TEST(FileIo, SavesBesideARunningCleanupAllSucceed)
{
    TempFolder folder;
    auto const target = folder.path() / "connections.json";
    std::atomic<bool> writing { true };
    std::thread cleaner([&] {
        std::string_view const own[] = { "connections.json" };
        while (writing)
            (void)remove_stale_temporaries(folder.path(), own);
    });
    std::vector<std::thread> writers;
    for (int writer = 0; writer < 4; ++writer) {
        writers.emplace_back([&, writer] {
            std::string const content(65536, static_cast<char>('a' + writer));
            for (int round = 0; round < 50; ++round) {
                auto const saved = replace_file_atomically(target, content);
                EXPECT_FALSE(saved.is_error()) << saved.error().display();
            }
        });
    }
    for (auto& writer : writers)
        writer.join();
    writing = false;
    cleaner.join();
    auto const content = read_file(target);
    ASSERT_EQ(content.size(), 65536u);
    EXPECT_EQ(content, std::string(65536, content[0]));
    EXPECT_EQ(entries_in(folder.path()), 1u);
}

}
}
