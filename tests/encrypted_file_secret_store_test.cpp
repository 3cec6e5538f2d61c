/*
 * Checks a store that keeps AES-GCM encrypted secrets in one JSON file beside a 32-byte key file.
 * The fixture gives each test its own folder, and the tests go behind the store's back to read,
 * damage or replace both files. A store answers from memory for values it has already set or read,
 * so a test that wants to know what reached the disk opens a second store on the same folder.
 * Entries are base64 of a 12-byte nonce, the ciphertext and a 16-byte tag, and are also made and
 * read by a local cipher and a Python helper.
 */
#include "secrets/encrypted_file_secret_store.h"

#include "foundation/encoding/base64.h"
#include "foundation/json/reader.h"
#include "foundation/string_map_file.h"
#include "support/child_process.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <set>
#include <thread>

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velmora;
using namespace velmora::test_support;

namespace {

// Taking each byte as unsigned char makes it format as a number from 00 to ff; "hunter2" gives
// 68756e74657232.
std::string to_hex(std::string_view bytes)
{
    std::string hex;
    for (unsigned char byte : bytes)
        hex += fmt::format("{:02x}", byte);
    return hex;
}

std::string from_hex(std::string_view hex)
{
    std::string bytes;
    // Comparing i + 1 with the size leaves out an odd last digit and, unlike size() - 1, can't
    // wrap around on empty input.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return bytes;
}

unsigned file_mode(std::filesystem::path const& path)
{
    struct stat metadata {};
    // lstat describes a symbolic link itself, so a link in place of the file would not pass with
    // its target's mode.
    EXPECT_EQ(::lstat(path.c_str(), &metadata), 0) << path;
    // The mask drops the file type and keeps the permission and special bits: 0100600 becomes
    // 0600.
    return metadata.st_mode & 07777;
}

// Runs Debian's python3 with the `cryptography` package on the entry helper and answers its output line.
std::string run_python(std::string const& arguments)
{
    // Python's error text is joined to its output so that the status check below can print it.
    // Arguments are shell words, which is why an empty one has to be passed as ''.
    auto const command = fmt::format("/usr/bin/python3 {}/tests/tools/secret_entry.py {} 2>&1", VELMORA_SOURCE_DIR, arguments);
    auto [output, status] = command_output(command);
    EXPECT_EQ(status, 0) << command << "\n" << output;
    // The line end has to go because callers compare the result with hex or store it as an entry,
    // where a line break is an invalid base64 symbol.
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

// The data folder lies two levels below the temporary one and does not exist until a store is
// opened or the test creates it. Tests that write the key or secret file by hand therefore need
// one of those steps first.
class EncryptedFileSecretStoreTest : public ::testing::Test {
protected:
    std::filesystem::path data() const { return m_folder.path() / "data" / "com.tarnweld.velmora"; }
    std::filesystem::path secrets_file() const { return data() / "secrets.enc.json"; }
    std::filesystem::path key_file() const { return data() / "secret.key"; }

    // A fresh store on the same folder, as after a restart.
    std::shared_ptr<EncryptedFileSecretStore> open_store()
    {
        auto store = EncryptedFileSecretStore::open(data());
        // ASSERT macros can't be used in a function that returns a value, so a failure is recorded
        // here and the caller gets a null pointer.
        EXPECT_FALSE(store.is_error()) << store.error().text;
        return store.is_error() ? nullptr : store.release_value();
    }

    StringMap file_members() const
    {
        // Reads the file directly, past any store's memory. Text that doesn't parse is recorded as
        // a failure and gives an empty map, on which a caller's at() throws.
        auto map = parse_string_map(read_file(secrets_file()));
        EXPECT_FALSE(map.is_error()) << read_file(secrets_file());
        return map.is_error() ? StringMap {} : map.release_value();
    }

    void write_members(StringMap const& map) const
    {
        // The temporary stream closes at the end of this statement, so the new content is written
        // out before a caller opens a store on it.
        std::ofstream(secrets_file(), std::ios::binary | std::ios::trunc) << write_string_map_json(map);
    }

    // An entry text made under the store's key with our own cipher: nonce || sealed plaintext.
    std::string seal_entry(std::string_view plaintext) const
    {
        // The key file must already exist with its 32 bytes, because the span below is built with
        // that fixed length and does not check it.
        auto const key = read_file(key_file());
        auto cipher = AesGcm::create(std::span<unsigned char const, 32>(reinterpret_cast<unsigned char const*>(key.data()), 32)).release_value();
        // A fixed nonce makes the same plaintext and key give the same entry each time, so rows
        // built from several calls fit together.
        std::array<unsigned char, 12> nonce { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
        // The result is raw bytes, nonce first; callers apply base64 themselves, which lets them
        // cut or alter the bytes before encoding.
        return std::string(reinterpret_cast<char const*>(nonce.data()), nonce.size()) + cipher->seal(nonce, plaintext).release_value();
    }

    // Folds the three outcomes into one string so that a single comparison tells them apart. A
    // stored empty secret gives "present: " and a missing one "absent".
    static std::string get_text(SecretStore& store, std::string_view id, SecretKind kind = SecretKind::Password)
    {
        auto value = store.get(id, kind);
        if (value.is_error())
            return "failure: " + value.error().text;
        return value.value() ? "present: " + *value.value() : "absent";
    }

    // GoogleTest constructs the fixture anew for each test, so no key or secret file carries over
    // from one test to the next.
    TempFolder m_folder;
};

TEST_F(EncryptedFileSecretStoreTest, OpeningMakesTheFolderAndAPrivateRandomKeyButNoSecretFile)
{
    auto store = open_store();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->path(), secrets_file());
    auto const key = read_file(key_file());
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(file_mode(key_file()), 0600u);
    EXPECT_FALSE(std::filesystem::exists(secrets_file()));

    // A second data folder gets a key of its own; nothing but the key is left in the folder.
    TempFolder other;
    ASSERT_FALSE(EncryptedFileSecretStore::open(other.path()).is_error());
    // Two random 32-byte keys can't be expected to match, so equality here would mean that the key
    // is fixed or derived from something shared.
    EXPECT_NE(read_file(other.path() / "secret.key"), key);
    std::vector<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(data()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string> { "secret.key" });
}

TEST_F(EncryptedFileSecretStoreTest, AnExistingKeyIsUsedAndNeverReplaced)
{
    std::filesystem::create_directories(data());
    // The bytes 0 to 31 include a zero at the front and a line feed, so reading the key as a C
    // string or as text would show up as a wrong length or value.
    std::string const key = from_hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    std::ofstream(key_file(), std::ios::binary) << key;
    auto store = open_store();
    ASSERT_TRUE(store);
    ASSERT_FALSE(store->set("abc", SecretKind::Password, "hunter2").is_error());
    EXPECT_EQ(read_file(key_file()), key);
    // Encrypted under exactly that key, by another implementation's reading.
    EXPECT_EQ(run_python(fmt::format("open {} {}", key_file().string(), file_members().at("abc:password"))), to_hex("hunter2"));
}

TEST_F(EncryptedFileSecretStoreTest, AKeyFileOfAnyOtherLengthIsRefusedAndKept)
{
    // The lengths lie on both sides of 32. Zero is among them because an empty key file counts as
    // corrupt, not as missing, and must not be filled with a new key.
    for (std::size_t length : { 0, 1, 31, 33, 64 }) {
        std::filesystem::create_directories(data());
        std::string const key(length, 'k');
        std::ofstream(key_file(), std::ios::binary | std::ios::trunc) << key;
        auto store = EncryptedFileSecretStore::open(data());
        ASSERT_TRUE(store.is_error()) << length;
        EXPECT_EQ(store.error().text, "secret.key is corrupt (wrong length)");
        EXPECT_EQ(read_file(key_file()), key);
    }
}

// Only a key file that is not there is made anew. Whatever else keeps the system from describing it is a
// failure, so a key that stored entries depend on can't be overwritten by a fresh one.
TEST_F(EncryptedFileSecretStoreTest, AKeyPathThatCantBeReadFailsWithoutMakingAKey)
{
    // Each row puts an obstacle at the key path with prepare and names the system's error text
    // that open must pass on.
    struct Row {
        char const* name;
        std::function<void()> prepare;
        std::string failure;
    };
    Row const rows[] = {
        { "loop of links", [&] { std::filesystem::create_symlink("secret.key", key_file()); }, "Too many levels of symbolic links" },
        { "folder", [&] { std::filesystem::create_directory(key_file()); }, "Is a directory" },
        // The exclusive creation does not follow the link, so nothing appears at its target.
        { "link to nothing", [&] { std::filesystem::create_symlink("elsewhere.key", key_file()); }, "No such file or directory" },
    };
    for (auto const& row : rows) {
        // remove_all deletes links without following them, so each row starts from an empty
        // folder, which must exist again before prepare can place its obstacle in it.
        std::filesystem::remove_all(data());
        std::filesystem::create_directories(data());
        row.prepare();
        auto store = EncryptedFileSecretStore::open(data());
        ASSERT_TRUE(store.is_error()) << row.name;
        EXPECT_EQ(store.error().text, row.failure) << row.name;
        EXPECT_FALSE(std::filesystem::exists(data() / "elsewhere.key")) << row.name;
        std::size_t entries = 0;
        // The iterator lists a link even when its target is missing, so the one entry expected is
        // the obstacle itself.
        for ([[maybe_unused]] auto const& entry : std::filesystem::directory_iterator(data()))
            ++entries;
        EXPECT_EQ(entries, 1u) << row.name << ": no temporary key file is left";
    }
}

TEST_F(EncryptedFileSecretStoreTest, ADataFolderThatCantBeMadeFails)
{
    std::filesystem::create_directories(data().parent_path());
    // data() becomes a plain file here, so creating the folder "inner" below it has to fail on the
    // path's parent.
    std::ofstream(data()) << "a file where the folder belongs";
    auto store = EncryptedFileSecretStore::open(data() / "inner");
    ASSERT_TRUE(store.is_error());
    EXPECT_EQ(store.error().text, "Not a directory");
}

// Processes starting together on a fresh folder all end up with the one key that was put in place first.
TEST_F(EncryptedFileSecretStoreTest, StoresOpenedAtTheSameMomentShareOneKey)
{
    constexpr int count = 8;
    std::vector<std::shared_ptr<EncryptedFileSecretStore>> stores(count);
    std::vector<std::string> failures(count);
    // A start gate: each thread counts itself in and spins until all eight have arrived, so the
    // calls to open overlap as far as the scheduler allows.
    std::atomic<int> waiting { count };
    std::vector<std::thread> threads;
    for (int index = 0; index < count; ++index) {
        threads.emplace_back([&, index] {
            --waiting;
            while (waiting.load() > 0)
                std::this_thread::yield();
            auto store = EncryptedFileSecretStore::open(data());
            // Each thread writes just the slot of its own index, so the two vectors need no lock;
            // they are read after the joins.
            if (store.is_error())
                failures[index] = store.error().text;
            else
                stores[index] = store.release_value();
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<std::string>(count));
    for (int index = 0; index < count; ++index) {
        ASSERT_TRUE(stores[index]);
        // Each store writes under the key it holds in memory, and a fresh store reads with the key
        // on disk. A store that had kept a losing key would make this read end in "aead error".
        ASSERT_FALSE(stores[index]->set("p", SecretKind::Password, fmt::format("v{}", index)).is_error());
        EXPECT_EQ(get_text(*open_store(), "p"), fmt::format("present: v{}", index)) << index;
    }
}

TEST_F(EncryptedFileSecretStoreTest, WithoutAFileGetIsAbsentAndSetMakesAPrivateFileOfOneMember)
{
    auto store = open_store();
    // Reading must not create the file as a side effect; the first set does that.
    EXPECT_EQ(get_text(*store, "abc"), "absent");
    EXPECT_FALSE(std::filesystem::exists(secrets_file()));

    ASSERT_FALSE(store->set("abc", SecretKind::SshPassword, "s3cret").is_error());
    auto const members = file_members();
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members.begin()->first, "abc:ssh-password");
    EXPECT_EQ(file_mode(secrets_file()), 0600u);
    EXPECT_EQ(get_text(*store, "abc", SecretKind::SshPassword), "present: s3cret");
    // The store that did the set may answer from memory, so a fresh one proves that the entry can
    // be read from disk. The next line shows that the kind is part of the name: the same id has no
    // plain password.
    EXPECT_EQ(get_text(*open_store(), "abc", SecretKind::SshPassword), "present: s3cret");
    EXPECT_EQ(get_text(*open_store(), "abc", SecretKind::Password), "absent");
}

TEST_F(EncryptedFileSecretStoreTest, DeleteWithoutAFileLeavesAnEmptyObject)
{
    auto store = open_store();
    // Removing something that was never stored is a success, and the file is written all the same.
    ASSERT_FALSE(store->remove("abc", SecretKind::Password).is_error());
    EXPECT_EQ(read_file(secrets_file()), "{}");
    EXPECT_EQ(file_mode(secrets_file()), 0600u);
}

TEST_F(EncryptedFileSecretStoreTest, EachSetDrawsAFreshNonce)
{
    auto store = open_store();
    ASSERT_FALSE(store->set("abc", SecretKind::Password, "same").is_error());
    auto const first = file_members().at("abc:password");
    ASSERT_FALSE(store->set("abc", SecretKind::Password, "same").is_error());
    auto const second = file_members().at("abc:password");
    EXPECT_NE(first, second);
    // The first 12 decoded bytes are the nonce. They are compared on their own because using a
    // nonce twice under one key breaks AES-GCM, even where the whole entries differ.
    EXPECT_NE(base64_decode(first).value().substr(0, 12), base64_decode(second).value().substr(0, 12));
    EXPECT_EQ(get_text(*open_store(), "abc"), "present: same");
}

// A secret of n bytes takes 28 + n bytes, written as 4 * ceil((28 + n) / 3) characters.
TEST_F(EncryptedFileSecretStoreTest, EntryLengthFollowsTheValueLength)
{
    auto store = open_store();
    for (std::size_t length : { 0, 1, 2, 3, 4, 100 }) {
        std::string const value(length, 'x');
        ASSERT_FALSE(store->set("abc", SecretKind::Password, value).is_error());
        // Adding 2 before the integer division rounds up. For 100 bytes, 130 / 3 is 43 groups, or
        // 172 characters; for 1 byte, 31 / 3 is 10 groups, or 40.
        EXPECT_EQ(file_members().at("abc:password").size(), 4 * ((28 + length + 2) / 3)) << length;
        EXPECT_EQ(get_text(*open_store(), "abc"), "present: " + value);
    }
    ASSERT_FALSE(store->set("abc", SecretKind::Password, "").is_error());
    EXPECT_EQ(file_members().at("abc:password").size(), 40u);
    auto empty = open_store()->get("abc", SecretKind::Password);
    ASSERT_FALSE(empty.is_error());
    // An empty secret must come back as an empty string inside the optional, not as an empty
    // optional, which would mean that nothing is stored.
    EXPECT_EQ(empty.value(), std::optional<std::string>(""));
}

// A set has to keep the members already in the file. If two sets could both start from the same
// old content, the later write would drop the other's entry and fewer than 80 would remain.
TEST_F(EncryptedFileSecretStoreTest, ConcurrentSetsAllReachTheFile)
{
    auto store = open_store();
    constexpr int thread_count = 8;
    constexpr int per_thread = 10;
    std::vector<std::thread> threads;
    std::atomic<int> failures { 0 };
    for (int t = 0; t < thread_count; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < per_thread; ++i) {
                // Every id is distinct, so no set can replace another's entry. Failures are
                // counted in an atomic and checked once after the joins.
                if (store->set(fmt::format("profile-{}-{}", t, i), SecretKind::Password, fmt::format("value {} {}", t, i)).is_error())
                    ++failures;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(file_members().size(), static_cast<std::size_t>(thread_count * per_thread));
    auto reopened = open_store();
    for (int t = 0; t < thread_count; ++t) {
        for (int i = 0; i < per_thread; ++i)
            EXPECT_EQ(get_text(*reopened, fmt::format("profile-{}-{}", t, i)), fmt::format("present: value {} {}", t, i));
    }
}

TEST_F(EncryptedFileSecretStoreTest, DamagedEntriesFailAloneWithTheirOwnTexts)
{
    auto store = open_store();
    ASSERT_FALSE(store->set("good", SecretKind::Password, "fine").is_error());
    auto const valid = seal_entry("hunter2");
    // 35 bytes in all: the nonce, the seven letters of "hunter2" and the tag. The row lengths
    // below depend on it.
    ASSERT_EQ(valid.size(), 12u + 7u + 16u);

    struct Row {
        std::string name;
        std::string entry_text;
        std::string failure;
    };
    // The rows follow the order in which an entry is taken apart: base64 first, then at least 12
    // bytes for the nonce, then decryption, then UTF-8. A bare nonce thus passes the length check
    // and fails in the cipher. The 35 bytes encode to 48 characters with one padding sign, so
    // cutting at 47 removes just that sign.
    std::vector<Row> rows = {
        { "11 bytes", base64_encode(valid.substr(0, 11)), "corrupt secret entry" },
        { "nothing", "", "corrupt secret entry" },
        { "nonce only", base64_encode(valid.substr(0, 12)), "aead error" },
        { "27 bytes", base64_encode(valid.substr(0, 27)), "aead error" },
        { "one byte more", base64_encode(valid + "x"), "aead error" },
        { "plaintext not UTF-8", base64_encode(seal_entry("ab\xff")), "invalid utf-8 sequence at byte offset 2" },
        { "unpadded", base64_encode(valid).substr(0, 47), "Invalid padding" },
        { "URL-safe alphabet", std::string("-").append(base64_encode(valid).substr(1)), "Invalid symbol 45, offset 0." },
        { "line break", base64_encode(valid).substr(0, 20) + "\n" + base64_encode(valid).substr(20), "Invalid symbol 10, offset 20." },
    };
    // Flips one bit in each byte in turn, so the nonce, the ciphertext and the tag are all shown
    // to be covered by the authentication.
    for (std::size_t index = 0; index < valid.size(); ++index) {
        auto altered = valid;
        altered[index] = static_cast<char>(altered[index] ^ 0x40);
        rows.push_back({ fmt::format("byte {} changed", index), base64_encode(altered), "aead error" });
    }

    auto members = file_members();
    for (auto const& row : rows) {
        // Each row overwrites the "bad" entry of the row before, while "good" stays next to it to
        // show that one damaged entry doesn't spoil the others.
        members.insert_or_assign("bad:password", row.entry_text);
        write_members(members);
        // A store opened per row has nothing in memory, so "good" is really decrypted from the
        // file each time.
        auto fresh = open_store();
        EXPECT_EQ(get_text(*fresh, "bad"), "failure: " + row.failure) << row.name;
        EXPECT_EQ(get_text(*fresh, "good"), "present: fine") << row.name;
        EXPECT_EQ(file_members(), members) << row.name << ": a failed read changes nothing";
    }
    // The same entry without damage reads well, which shows that the failures above came from the
    // changes and not from the way seal_entry builds entries.
    members.insert_or_assign("bad:password", base64_encode(valid));
    write_members(members);
    EXPECT_EQ(get_text(*open_store(), "bad"), "present: hunter2");
}

TEST_F(EncryptedFileSecretStoreTest, AFileThatIsNotAnObjectOfStringsFailsEveryReadButNotTheCache)
{
    auto store = open_store();
    ASSERT_FALSE(store->set("cached", SecretKind::Password, "kept").is_error());
    // Valid JSON with a number where a string is required. The 5 is at column 7 of the second
    // line, and the expected message names the column after it.
    std::string const broken = "{\"cached:password\": \"x\",\n \"n\": 5}";
    std::ofstream(secrets_file(), std::ios::binary | std::ios::trunc) << broken;
    std::string const failure = "invalid type: integer `5`, expected a string at line 2 column 8";

    EXPECT_EQ(get_text(*store, "cached"), "present: kept");
    EXPECT_EQ(get_text(*store, "other"), "failure: " + failure);
    // Both set and remove must read the file before they replace it, so they stop at its error.
    // Starting from an empty map instead would wipe the entries that are still there.
    auto set = store->set("other", SecretKind::Password, "new");
    ASSERT_TRUE(set.is_error());
    EXPECT_EQ(set.error().text, failure);
    auto removed = store->remove("cached", SecretKind::Password);
    ASSERT_TRUE(removed.is_error());
    EXPECT_EQ(removed.error().text, failure);
    EXPECT_EQ(read_file(secrets_file()), broken);
    // The failed delete left the cache as it was.
    EXPECT_EQ(get_text(*store, "cached"), "present: kept");
}

TEST_F(EncryptedFileSecretStoreTest, AFileThatCantBeReadAsTextFailsWithTheSystemsText)
{
    struct Row {
        char const* name;
        std::function<void()> prepare;
        std::string failure;
    };
    Row const rows[] = {
        { "not UTF-8", [&] { std::ofstream(secrets_file(), std::ios::binary) << "{\"a\":\"\xff\"}"; }, "stream did not contain valid UTF-8" },
        { "folder", [&] { std::filesystem::create_directory(secrets_file()); }, "Is a directory" },
        { "empty", [&] { std::ofstream(secrets_file(), std::ios::binary) << ""; }, "EOF while parsing a value at line 1 column 0" },
        // The system can't even describe the file: that is no reason to start over with an empty one.
        { "loop of links", [&] { std::filesystem::create_symlink("secrets.enc.json", secrets_file()); }, "Too many levels of symbolic links" },
    };
    for (auto const& row : rows) {
        // The order matters: opening the store recreates the folder and the key, and only then can
        // prepare put its obstacle at the secret file's path.
        std::filesystem::remove_all(data());
        auto store = open_store();
        row.prepare();
        EXPECT_EQ(get_text(*store, "abc"), "failure: " + row.failure) << row.name;
        // A set reports the same text as the read. An empty file is treated like the other rows,
        // as an error and not as a store without entries.
        auto set = store->set("abc", SecretKind::Password, "v");
        ASSERT_TRUE(set.is_error()) << row.name;
        EXPECT_EQ(set.error().text, row.failure) << row.name;
    }
}

TEST_F(EncryptedFileSecretStoreTest, ValuesKnownToTheProcessIgnoreLaterChangesToTheFile)
{
    auto first = open_store();
    ASSERT_FALSE(first->set("abc", SecretKind::Password, "one").is_error());
    // Another writer (a second process on the same folder) stores another value.
    ASSERT_FALSE(open_store()->set("abc", SecretKind::Password, "two").is_error());
    // The first store keeps answering with the value it set itself; the other writer's value is
    // visible to a store opened later.
    EXPECT_EQ(get_text(*first, "abc"), "present: one");
    EXPECT_EQ(get_text(*open_store(), "abc"), "present: two");

    // Read values are kept too: after a read, removing the file by hand changes nothing for this process.
    auto reader = open_store();
    EXPECT_EQ(get_text(*reader, "abc"), "present: two");
    std::filesystem::remove(secrets_file());
    EXPECT_EQ(get_text(*reader, "abc"), "present: two");
    EXPECT_EQ(get_text(*open_store(), "abc"), "absent");
}

TEST_F(EncryptedFileSecretStoreTest, DeleteAllRemovesOneProfilesFourKindsOnly)
{
    auto store = open_store();
    for (auto kind : all_secret_kinds) {
        ASSERT_FALSE(store->set("abc", kind, "a").is_error());
        // "abcd" begins with "abc", so a deletion that matched names by the bare id as a prefix
        // would take these entries too.
        ASSERT_FALSE(store->set("abcd", kind, "b").is_error());
    }
    ASSERT_FALSE(store->set("other", SecretKind::Password, "c").is_error());
    ASSERT_FALSE(store->delete_all("abc").is_error());

    std::set<std::string> names;
    for (auto const& [name, entry] : file_members())
        names.insert(name);
    EXPECT_EQ(names, (std::set<std::string> { "abcd:password", "abcd:ssh-password", "abcd:ssh-key-passphrase", "abcd:oauth2-client-secret", "other:password" }));
    for (auto kind : all_secret_kinds) {
        // The same store is asked, so this also fails if the deletion reached the file but left
        // the values in memory.
        EXPECT_EQ(get_text(*store, "abc", kind), "absent");
        EXPECT_EQ(get_text(*store, "abcd", kind), "present: b");
    }
}

// The file is replaced by a rename, never rewritten in place: a reader holding the old file still sees all of
// it, and no temporary file is left behind.
TEST_F(EncryptedFileSecretStoreTest, TheFileIsReplacedWholeNeverRewrittenInPlace)
{
    auto store = open_store();
    ASSERT_FALSE(store->set("abc", SecretKind::Password, "one").is_error());
    auto const before = read_file(secrets_file());
    auto const held = m_folder.path() / "held.json";
    // A hard link is a second name for the same file. Writing in place would change held.json too,
    // while a rename gives the old name a new file and leaves this one alone. It lies outside the
    // data folder so that the listing below doesn't include it.
    std::filesystem::create_hard_link(secrets_file(), held);

    ASSERT_FALSE(store->set("xyz", SecretKind::Password, "two").is_error());
    EXPECT_EQ(read_file(held), before);
    EXPECT_EQ(file_members().size(), 2u);
    ASSERT_FALSE(store->remove("abc", SecretKind::Password).is_error());
    EXPECT_EQ(read_file(held), before);
    EXPECT_EQ(file_mode(secrets_file()), 0600u);

    std::vector<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(data()))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> { "secret.key", "secrets.enc.json" }));
}

TEST_F(EncryptedFileSecretStoreTest, AnotherKeyMakesOldEntriesFailAndNewOnesWork)
{
    ASSERT_FALSE(open_store()->set("abc", SecretKind::Password, "old").is_error());
    std::filesystem::remove(key_file());
    // 32 bytes pass the length check, so open accepts the key and the mismatch first shows when
    // the old entry is decrypted.
    std::ofstream(key_file(), std::ios::binary) << std::string(32, 'n');
    auto store = open_store();
    EXPECT_EQ(get_text(*store, "abc"), "failure: aead error");
    // The old entry is still in the file and can't be decrypted, so this succeeds only if set
    // carries other entries along without opening them.
    ASSERT_FALSE(store->set("abc", SecretKind::SshPassword, "new").is_error());
    EXPECT_EQ(get_text(*open_store(), "abc", SecretKind::SshPassword), "present: new");
}

// The layout checked by another implementation: Python's `cryptography` (AESGCM) reads what the store wrote,
// and writes what the store must read.
TEST_F(EncryptedFileSecretStoreTest, AnIndependentAesGcmReadsAndWritesTheSameEntries)
{
    auto store = open_store();
    // Covers an empty secret, multi-byte characters, characters that need escaping in JSON or a
    // shell, and a text of many cipher blocks.
    std::string const values[] = { "hunter2", "", "pä$$wörd ✓ \"quoted\" \\ \n", std::string(1000, 'z') };
    for (auto const& value : values) {
        ASSERT_FALSE(store->set("abc", SecretKind::OAuth2ClientSecret, value).is_error());
        auto const entry = file_members().at("abc:oauth2-client-secret");
        // Comparing in hex keeps a line feed at the end of a value from being lost when run_python
        // trims the output.
        EXPECT_EQ(run_python(fmt::format("open {} {}", key_file().string(), entry)), to_hex(value));
    }

    std::size_t index = 0;
    for (auto const& value : values) {
        // 24 hex digits make the 12 bytes of a nonce, and counting up gives each value its own:
        // the first is 23 zeros and a 1.
        auto const nonce = fmt::format("{:024x}", ++index);
        auto const entry = run_python(fmt::format("seal {} {} {}", key_file().string(), nonce, value.empty() ? "''" : to_hex(value)));
        write_members({ { "py:password", entry } });
        // The same name is used in each round, so the store has to be new or it would answer with
        // the previous round's value.
        EXPECT_EQ(get_text(*open_store(), "py"), "present: " + value);
    }

    // Bytes that decrypt well but are not UTF-8 are refused with the position of the fault.
    write_members({ { "py:password", run_python(fmt::format("seal {} {:024x} {}", key_file().string(), 99, to_hex("ok\xc3"))) } });
    // The byte 0xc3 opens a two-byte sequence that never ends; it follows the two letters of "ok",
    // hence offset 2.
    EXPECT_EQ(get_text(*open_store(), "py"), "failure: invalid utf-8 sequence at byte offset 2");
}

}
