/*
 * Checks that connection profiles survive on disk as connections.json, and that a failed load or
 * save does no damage. The tests work in a temporary folder: they put a file there or start
 * without one, load a store, change it through upsert_profile or update_profiles, and then compare
 * the list in memory with the bytes on disk or with a second store loaded from the same folder.
 * Failure cases check the kind or text of the error and, where it matters, that the file is still
 * what it was.
 */
#include "profiles/connection_store.h"

#include "support/files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <regex>
#include <string>

namespace velmora {
namespace {

using test_support::read_file;
using test_support::TempFolder;

// The macro must expand to a string literal, because it is joined to the literal after it at
// compile time.
std::filesystem::path const fixtures = VELMORA_SOURCE_DIR "/tests/fixtures/profiles";

// Binary mode keeps line ends as given, which matters to tests that compare bytes. The stream is a
// temporary, so it is flushed and closed at the end of the statement, before a store reads the
// file.
void write_text(std::filesystem::path const& path, std::string_view text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::unique_ptr<ConnectionStore> load(std::filesystem::path const& folder)
{
    auto store = load_connection_store(folder);
    // GoogleTest's ASSERT macros return without a value and so cannot be used in this function.
    // The failure is recorded here and null is returned, which is why callers assert the pointer
    // before they use it.
    EXPECT_FALSE(store.is_error()) << store.error().display();
    return store.is_error() ? nullptr : store.release_value();
}

ConnectionProfile profile(std::string id, std::string name)
{
    ConnectionProfile profile;
    profile.id = std::move(id);
    profile.name = std::move(name);
    profile.source = ManualSource { "localhost", 15672 };
    profile.created_at = "1";
    profile.updated_at = "2";
    return profile;
}

std::vector<std::string> names_of(std::vector<ConnectionProfile> const& profiles)
{
    std::vector<std::string> names;
    for (auto const& profile : profiles)
        names.push_back(profile.name);
    return names;
}

std::vector<std::string> files_in(std::filesystem::path const& folder)
{
    std::vector<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order, so the names are sorted to make comparisons
    // stable.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ConnectionStoreTest, MissingFileStartsEmptyAndCreatesOnlyTheFolder)
{
    TempFolder temp;
    auto const folder = temp.path() / "missing" / "parents" / "data";
    auto store = load(folder);
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->list_profiles().empty());
    EXPECT_EQ(store->file_path(), folder / "connections.json");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // Loading makes the three missing folder levels but writes no empty connections.json; the file
    // first appears with a save.
    EXPECT_TRUE(files_in(folder).empty());
}

TEST(ConnectionStoreTest, EmptyArraysLoadEmpty)
{
    for (auto const* text : { "[]", " \n[ \n\t ]\r\n " }) {
        TempFolder temp;
        write_text(temp.path() / "connections.json", text);
        auto store = load(temp.path());
        ASSERT_TRUE(store);
        EXPECT_TRUE(store->list_profiles().empty());
    }
}

// The layout is byte for byte the one serde_json's pretty printer gives for the same profiles.
TEST(ConnectionStoreTest, RewritesAHandEditedFileInTheFixedLayout)
{
    TempFolder temp;
    // The test works on a copy, because persist_profiles below overwrites the file it is given and
    // the fixture must stay hand-edited for the next run.
    std::filesystem::copy_file(fixtures / "connections_hand_edited.json", temp.path() / "connections.json");
    auto store = load(temp.path());
    ASSERT_TRUE(store);
    auto const golden = read_file(fixtures / "connections.json");
    EXPECT_EQ(connections_file_text(store->list_profiles()), golden);

    ASSERT_FALSE(persist_profiles(store->file_path(), store->list_profiles()).is_error());
    EXPECT_EQ(read_file(store->file_path()), golden);

    auto reloaded = load(temp.path());
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(reloaded->list_profiles(), store->list_profiles());
}

TEST(ConnectionStoreTest, ElementWithoutEnvironmentOrAmqpTakesTheDefaults)
{
    TempFolder temp;
    write_text(temp.path() / "connections.json",
        R"([{"id":"a","name":"n","source":{"kind":"manual","host":"h","port":1},"hasPassword":false,"createdAt":"1","updatedAt":"2"}])");
    auto store = load(temp.path());
    ASSERT_TRUE(store);
    auto const loaded = store->get_profile("a");
    ASSERT_FALSE(loaded.is_error());
    EXPECT_EQ(loaded.value().environment, Environment::Development);
    EXPECT_EQ(loaded.value().amqp, (AmqpOptions { true, std::nullopt, 5672, false }));
}

TEST(ConnectionStoreTest, EmptyListWritesTwoBrackets)
{
    // An empty list gets no line break, neither between the brackets nor after them.
    // RefusedChangeLeavesListAndFileAlone relies on the same text for the file on disk.
    EXPECT_EQ(connections_file_text({}), "[]");
}

TEST(ConnectionStoreTest, SavesAndReloads)
{
    TempFolder temp;
    auto store = load(temp.path());
    ASSERT_TRUE(store);
    auto first = profile("id-1", "first");
    first.ssh_tunnel = SshTunnelOptions { true, "gw", 22, "u", SshAuthMethod::Password, std::nullopt, false };
    ASSERT_FALSE(store->upsert_profile(first).is_error());
    ASSERT_FALSE(store->upsert_profile(profile("id-2", "second")).is_error());
    // A replaced profile keeps its place.
    auto renamed = profile("id-1", "renamed");
    ASSERT_FALSE(store->upsert_profile(renamed).is_error());
    EXPECT_EQ(names_of(store->list_profiles()), (std::vector<std::string> { "renamed", "second" }));
    // Three saves have run by now, and none may leave a helper file beside the real one.
    EXPECT_EQ(files_in(temp.path()), std::vector<std::string> { "connections.json" });

    auto reloaded = load(temp.path());
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(reloaded->list_profiles(), store->list_profiles());
}

TEST(ConnectionStoreTest, ProfileWithoutIdGetsAVersionFourUuid)
{
    TempFolder temp;
    auto store = load(temp.path());
    ASSERT_TRUE(store);
    auto stored = store->upsert_profile(profile("", "new"));
    ASSERT_FALSE(stored.is_error());
    // The pattern fixes the two marked places of a random UUID: the third group starts with the
    // version digit 4, and the fourth with 8, 9, a or b for the variant. Upper-case digits would
    // not match.
    EXPECT_TRUE(std::regex_match(stored.value().id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"))) << stored.value().id;
    EXPECT_EQ(store->get_profile(stored.value().id).value().name, "new");
}

TEST(ConnectionStoreTest, LookupIsExactAndAnswersCopies)
{
    TempFolder temp;
    // The file is written directly because upsert_profile would replace the first entry and not
    // add a second one with the same id. Loading keeps both, in file order, and lookup answers
    // with the first.
    write_text(temp.path() / "connections.json", connections_file_text(std::vector { profile("Same", "first"), profile("Same", "second") }));
    auto store = load(temp.path());
    ASSERT_TRUE(store);
    EXPECT_EQ(names_of(store->list_profiles()), (std::vector<std::string> { "first", "second" }));
    EXPECT_EQ(store->get_profile("Same").value().name, "first");

    auto missing = store->get_profile("same");
    ASSERT_TRUE(missing.is_error());
    EXPECT_EQ(missing.error().kind(), AppError::Kind::NotFound);
    EXPECT_EQ(missing.error().display(), "not found: connection profile same");

    auto copies = store->list_profiles();
    // Changing the returned list must not reach the store, so the lookup that follows still finds
    // the old name.
    copies[0].name = "changed";
    EXPECT_EQ(store->get_profile("Same").value().name, "first");

    // Only the first of two equal ids is replaced.
    ASSERT_FALSE(store->upsert_profile(profile("Same", "replaced")).is_error());
    EXPECT_EQ(names_of(store->list_profiles()), (std::vector<std::string> { "replaced", "second" }));
}

TEST(ConnectionStoreTest, ExtraKeysAreGoneAfterTheNextWrite)
{
    TempFolder temp;
    write_text(temp.path() / "connections.json",
        R"([{"id":"a","name":"n","source":{"kind":"uri","uri":"http://h"},"hasPassword":false,"createdAt":"1","updatedAt":"2","legacy":true}])");
    auto store = load(temp.path());
    ASSERT_TRUE(store);
    // Saving an unrelated profile is enough to drop the key from a, since the file is written anew
    // from the profiles in memory and these do not hold unknown keys.
    ASSERT_FALSE(store->upsert_profile(profile("b", "other")).is_error());
    EXPECT_EQ(read_file(store->file_path()).find("legacy"), std::string::npos);
}

// A failed write leaves memory as it was, so the next successful write cannot carry the failed change.
TEST(ConnectionStoreTest, FailedWriteRestoresTheList)
{
    TempFolder temp;
    auto const folder = temp.path() / "data";
    auto store = load(folder);
    ASSERT_TRUE(store);
    ASSERT_FALSE(store->upsert_profile(profile("kept", "kept")).is_error());
    // With its folder gone the next save has nowhere to write and fails; saving does not create
    // the folder again, as loading does. The store itself stays usable, and works again once the
    // folder is back.
    std::filesystem::remove_all(folder);

    auto failed = store->upsert_profile(profile("lost", "lost"));
    ASSERT_TRUE(failed.is_error());
    EXPECT_EQ(failed.error().kind(), AppError::Kind::Io);
    EXPECT_EQ(names_of(store->list_profiles()), std::vector<std::string> { "kept" });

    std::filesystem::create_directories(folder);
    ASSERT_FALSE(store->upsert_profile(profile("later", "later")).is_error());
    auto reloaded = load(folder);
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(names_of(reloaded->list_profiles()), (std::vector<std::string> { "kept", "later" }));
}

TEST(ConnectionStoreTest, RefusedChangeLeavesListAndFileAlone)
{
    TempFolder temp;
    auto store = load(temp.path());
    ASSERT_TRUE(store);
    ASSERT_FALSE(store->upsert_profile(profile("a", "a")).is_error());
    auto const before = read_file(store->file_path());

    // The callback empties the list before it reports failure, so the test can pass only if the
    // store discards what a refused callback has already done. The explicit return type is needed
    // for the AppError to convert to a failed Result. The second callback makes the same change
    // but succeeds, and there the file does become empty brackets.
    auto refused = store->update_profiles([](std::vector<ConnectionProfile>& profiles) -> Result<void> {
        profiles.clear();
        return AppError::not_found("connection profile x");
    });
    ASSERT_TRUE(refused.is_error());
    EXPECT_EQ(refused.error().display(), "not found: connection profile x");
    EXPECT_EQ(names_of(store->list_profiles()), std::vector<std::string> { "a" });
    EXPECT_EQ(read_file(store->file_path()), before);

    ASSERT_FALSE(store->update_profiles([](std::vector<ConnectionProfile>& profiles) -> Result<void> {
        profiles.clear();
        return {};
    }).is_error());
    EXPECT_EQ(read_file(store->file_path()), "[]");
}

struct CorruptCase {
    char const* name;
    std::string text;
    // Holds only the reader's part of the error; the test adds the fixed text that names the file.
    std::string message;
};

void PrintTo(CorruptCase const& row, std::ostream* out)
{
    *out << row.name;
}

class CorruptFileTest : public testing::TestWithParam<CorruptCase> { };

TEST_P(CorruptFileTest, FailsAsCorruptAndLeavesTheFileAlone)
{
    TempFolder temp;
    write_text(temp.path() / "connections.json", GetParam().text);
    // Calls the loader directly, since the load helper would count the expected error as a test
    // failure.
    auto store = load_connection_store(temp.path());
    ASSERT_TRUE(store.is_error());
    EXPECT_EQ(store.error().kind(), AppError::Kind::InvalidInput);
    EXPECT_EQ(store.error().display(), "invalid input: connections.json is corrupt: " + GetParam().message);
    EXPECT_EQ(read_file(temp.path() / "connections.json"), GetParam().text);
    EXPECT_EQ(files_in(temp.path()), std::vector<std::string> { "connections.json" });
}

INSTANTIATE_TEST_SUITE_P(Cases, CorruptFileTest,
    testing::Values(
        CorruptCase { "EmptyFile", "", "EOF while parsing a value at line 1 column 0" },
        CorruptCase { "WhiteSpaceOnly", " \n ", "EOF while parsing a value at line 2 column 1" },
        CorruptCase { "ByteOrderMark", "\xEF\xBB\xBF[]", "expected value at line 1 column 1" },
        CorruptCase { "TopLevelObject", "{}", "invalid type: map, expected a sequence at line 1 column 1" },
        CorruptCase { "TrailingText", "[] x", "trailing characters at line 1 column 4" },
        CorruptCase { "ElementNotAnObject", "[1]", "invalid type: integer `1`, expected struct ConnectionProfile at line 1 column 3" },
        CorruptCase { "MissingHasPassword",
            "[\n  {\"id\":\"a\",\"name\":\"n\",\"source\":{\"kind\":\"manual\",\"host\":\"h\",\"port\":1},\"createdAt\":\"1\",\"updatedAt\":\"2\"}\n]",
            "missing field `hasPassword` at line 2 column 102" },
        CorruptCase { "TrailingComma", R"([{"id":"a","name":"n","source":{"kind":"uri","uri":"u"},"hasPassword":false,"createdAt":"1","updatedAt":"2"},])",
            "trailing comma at line 1 column 110" }),
    [](testing::TestParamInfo<CorruptCase> const& info) { return info.param.name; });

TEST(ConnectionStoreTest, TextInALegacyEncodingIsAnIoError)
{
    TempFolder temp;
    // The byte FC is ü in Latin-1 but can never occur in UTF-8. The escape ends before the r,
    // which is not a hex digit. The encoding fault is reported as an io error without a position,
    // not as a corrupt file.
    write_text(temp.path() / "connections.json", "[{\"name\":\"Z\xFCrich\"}]");
    auto store = load_connection_store(temp.path());
    ASSERT_TRUE(store.is_error());
    EXPECT_EQ(store.error().display(), "io error: stream did not contain valid UTF-8");
}

TEST(ConnectionStoreTest, UnreadableFileIsAnIoError)
{
    TempFolder temp;
    // A folder under the file's name exists but cannot be read as a file, so the load must fail
    // and not start empty. The expected text is the POSIX wording of that error.
    std::filesystem::create_directory(temp.path() / "connections.json");
    auto store = load_connection_store(temp.path());
    ASSERT_TRUE(store.is_error());
    EXPECT_EQ(store.error().display(), "io error: Is a directory");
}

// Only a missing file means "no profiles": any other failure to look at it must not start an empty
// store that the next save would write over every profile.
TEST(ConnectionStoreTest, FileThatCannotBeQueriedIsAnIoError)
{
    TempFolder temp;
    // The link's relative target is its own name in the same folder, so following it loops and the
    // lookup fails with an error other than "not found". The last check makes sure that the load
    // did not replace the link.
    std::filesystem::create_symlink("connections.json", temp.path() / "connections.json");
    auto store = load_connection_store(temp.path());
    ASSERT_TRUE(store.is_error());
    EXPECT_EQ(store.error().kind(), AppError::Kind::Io);
    EXPECT_TRUE(std::filesystem::is_symlink(temp.path() / "connections.json"));
}

TEST(ConnectionStoreTest, DataFolderThatCannotBeCreatedIsAnIoError)
{
    TempFolder temp;
    // A plain file stands where a parent folder is needed, so the data folder below it cannot be
    // made.
    write_text(temp.path() / "file", "x");
    auto store = load_connection_store(temp.path() / "file" / "data");
    ASSERT_TRUE(store.is_error());
    EXPECT_EQ(store.error().kind(), AppError::Kind::Io);
}

}
}
