#include "commands/file_commands.h"

#include "support/fake_app.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace velmora;
using namespace velmora::test_support;

namespace {

class FileCommandsTest : public ::testing::Test {
protected:
    std::string path(char const* name) const { return (m_folder.path() / name).string(); }

    LogCapture m_log;
    TempFolder m_folder;
};

TEST_F(FileCommandsTest, WritesInPlaceAndReadsBack)
{
    auto const file = path("export.json");
    std::ofstream(file) << "a much longer earlier content that must not survive";
    ASSERT_FALSE(write_text_file(file, "[\n  1\n]").is_error());
    EXPECT_EQ(read_file(file), "[\n  1\n]");
    auto text = read_text_file(file);
    ASSERT_FALSE(text.is_error());
    EXPECT_EQ(text.value(), "[\n  1\n]");
    ASSERT_FALSE(write_text_file(file, "").is_error());
    EXPECT_EQ(read_text_file(file).value(), "");
    EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(FileCommandsTest, WritingIntoAMissingFolderIsAnIoErrorWithAnErrorLine)
{
    auto written = write_text_file(path("missing/out.json"), "{}");
    ASSERT_TRUE(written.is_error());
    EXPECT_EQ(written.error().display(), "io error: No such file or directory");
    EXPECT_EQ(m_log.lines(), std::vector<std::string> { "ERROR [logging] write_text_file failed: io error: No such file or directory" });
    EXPECT_FALSE(std::filesystem::exists(path("missing")));
}

TEST_F(FileCommandsTest, ReadFailuresAreIoErrorsWithAnErrorLine)
{
    std::ofstream(path("latin1.txt"), std::ios::binary) << "caf\xe9";
    std::filesystem::create_directory(path("folder"));
    struct Row {
        char const* name;
        char const* text;
    };
    Row const rows[] = {
        { "latin1.txt", "io error: stream did not contain valid UTF-8" },
        { "absent.json", "io error: No such file or directory" },
        { "folder", "io error: Is a directory" },
    };
    for (auto const& row : rows) {
        LogCapture log;
        auto text = read_text_file(path(row.name));
        ASSERT_TRUE(text.is_error()) << row.name;
        EXPECT_EQ(text.error().display(), row.text);
        EXPECT_EQ(log.lines(), std::vector<std::string> { fmt::format("ERROR [logging] read_text_file failed: {}", row.text) });
    }
}

}

namespace {

TEST_F(FileCommandsTest, APathWithANulByteReachesNoFile)
{
    auto const cut = path("cut");
    auto const named = cut + std::string(1, '\0') + "rest.json";
    auto const text = std::string("io error: file name contained an unexpected NUL byte");

    auto written = write_text_file(named, "{}");
    ASSERT_TRUE(written.is_error());
    EXPECT_EQ(written.error().display(), text);
    EXPECT_FALSE(std::filesystem::exists(cut));

    std::ofstream(cut) << "another file";
    auto read = read_text_file(named);
    ASSERT_TRUE(read.is_error());
    EXPECT_EQ(read.error().display(), text);
    EXPECT_EQ(read_file(cut), "another file");

    EXPECT_EQ(m_log.lines(), (std::vector<std::string> { "ERROR [logging] write_text_file failed: " + text, "ERROR [logging] read_text_file failed: " + text }));
}

}
