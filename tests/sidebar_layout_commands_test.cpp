/*
 * Saves sidebar layouts as JSON to a file in a temporary folder and reads them back, comparing the
 * exact bytes on disk, the returned values and the captured log lines. Each test gets a fresh
 * folder and store, so no document exists at the start. States that a save would not produce, such
 * as damaged text, are planted as raw bytes and then read through the same store. After the saves,
 * the folder is searched for files other than the document.
 */
#include "commands/sidebar_layout_commands.h"

#include "foundation/json/reader.h"
#include "foundation/json/writer.h"
#include "support/fake_app.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <thread>

using namespace velmora;
using namespace velmora::test_support;

namespace {

class SidebarLayoutTest : public ::testing::Test {
protected:
    // A parse failure is recorded without ending the test, and a default value is returned, so
    // nothing is released from an error result.
    JsonValue parsed(std::string_view text)
    {
        auto value = parse_json(text);
        EXPECT_FALSE(value.is_error()) << text;
        return value.is_error() ? JsonValue() : value.release_value();
    }

    void write_raw(std::string const& bytes) { std::ofstream(m_store.path, std::ios::binary) << bytes; }

    // Names whatever lies in the folder besides the document; a temporary file that a save failed
    // to rename or remove would show up here.
    std::vector<std::string> leftovers() const
    {
        std::vector<std::string> names;
        for (auto const& entry : std::filesystem::directory_iterator(m_folder.path())) {
            if (entry.path().filename() != "sidebar_layout.json")
                names.push_back(entry.path().filename().string());
        }
        return names;
    }

    LogCapture m_log;
    TempFolder m_folder;
    // Built from m_folder's path, so it has to stay declared after it.
    SidebarLayoutStore m_store { m_folder.path() / "sidebar_layout.json" };
};

TEST_F(SidebarLayoutTest, ReadsNullBeforeAnythingWasSaved)
{
    auto layout = get_sidebar_layout(m_store);
    ASSERT_FALSE(layout.is_error());
    EXPECT_TRUE(layout.value().is_null());
    EXPECT_FALSE(std::filesystem::exists(m_store.path));
}

TEST_F(SidebarLayoutTest, SavesPrettyJsonAndReadsItBackUnchanged)
{
    struct Row {
        char const* layout;
        char const* file;
    };
    // The rows share one file, so "null" also proves that a shorter save leaves no tail of the
    // longer one before it. The keys z, a, m pin insertion order rather than sorting.
    Row const rows[] = {
        { R"({"open":[1,2]})", "{\n  \"open\": [\n    1,\n    2\n  ]\n}" },
        { "null", "null" },
        { R"("text")", "\"text\"" },
        { R"({"z":{},"a":[],"m":[{"x":1.5,"y":false}]})",
            "{\n  \"z\": {},\n  \"a\": [],\n  \"m\": [\n    {\n      \"x\": 1.5,\n      \"y\": false\n    }\n  ]\n}" },
    };
    for (auto const& row : rows) {
        auto const layout = parsed(row.layout);
        ASSERT_FALSE(save_sidebar_layout(m_store, layout).is_error()) << row.layout;
        EXPECT_EQ(read_file(m_store.path), row.file);
        auto read = get_sidebar_layout(m_store);
        ASSERT_FALSE(read.is_error()) << row.layout;
        EXPECT_EQ(read.value(), layout) << row.layout;
    }
    EXPECT_TRUE(leftovers().empty());
    EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(SidebarLayoutTest, ReadsADamagedDocumentAsNullSilently)
{
    for (auto const* text : { "", "{\"open\":", "not json", "{} {}" }) {
        write_raw(text);
        auto layout = get_sidebar_layout(m_store);
        ASSERT_FALSE(layout.is_error()) << text;
        EXPECT_TRUE(layout.value().is_null()) << text;
        // The read must not repair or remove what it could not parse.
        EXPECT_EQ(read_file(m_store.path), text);
    }
    EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(SidebarLayoutTest, FailsAndLogsBytesThatAreNotUtf8)
{
    // 0xC3 opens a two-byte sequence and needs a byte from 0x80 to 0xBF next, but 0x28 is a plain
    // parenthesis.
    write_raw("{\"a\":\"\xc3\x28\"}");
    auto layout = get_sidebar_layout(m_store);
    ASSERT_TRUE(layout.is_error());
    EXPECT_EQ(layout.error().display(), "io error: stream did not contain valid UTF-8");
    EXPECT_EQ(m_log.lines(), std::vector<std::string> { "ERROR [logging] get_sidebar_layout failed: io error: stream did not contain valid UTF-8" });
}

TEST_F(SidebarLayoutTest, FailsAndLogsASaveIntoAMissingFolder)
{
    SidebarLayoutStore const store { m_folder.path() / "gone" / "sidebar_layout.json" };
    auto saved = save_sidebar_layout(store, parsed("[1]"));
    ASSERT_TRUE(saved.is_error());
    EXPECT_EQ(saved.error().display(), "io error: No such file or directory");
    EXPECT_EQ(m_log.lines(), std::vector<std::string> { "ERROR [logging] save_sidebar_layout failed: io error: No such file or directory" });
}

TEST_F(SidebarLayoutTest, OverlappingSavesLeaveOneWholeDocument)
{
    std::set<std::string> written;
    std::vector<std::thread> savers;
    for (int saver = 0; saver < 8; ++saver) {
        // Each saver has its own number and length, from 200 zeros up to 550 sevens, so a mixture
        // of two saves matches no entry in the set.
        JsonArray list(200 + saver * 50, JsonValue(saver));
        written.insert(write_json(JsonValue(list), JsonLayout::Pretty));
        savers.emplace_back([this, list = std::move(list)] {
            for (int round = 0; round < 25; ++round)
                EXPECT_FALSE(save_sidebar_layout(m_store, JsonValue(list)).is_error());
        });
    }
    for (auto& saver : savers)
        saver.join();
    // Which saver finishes last is open, so any one of the eight whole documents will do.
    EXPECT_EQ(written.count(read_file(m_store.path)), 1u);
    EXPECT_TRUE(leftovers().empty());
}

}
