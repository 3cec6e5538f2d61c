// The remembered SSH host keys without a server: fingerprints, trust on first use, the file as written and as
// found at start-up. The check during a real handshake is in ssh_tunnel_test.
#include "ssh/known_hosts.h"

#include "foundation/encoding/base64.h"
#include "support/fake_app.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace velmora;
using namespace velmora::test_support;

namespace {

// An ed25519 public key's blob and what `ssh-keygen -l -E sha256` shows for it.
std::string const ed25519_blob = base64_decode("AAAAC3NzaC1lZDI1NTE5AAAAIFvZVex39k3l+7VrOk4EGiyrYWQEmhTYgQgpCR0mFHpq").value();
// Kept as literal text, so the test compares with a known result instead of repeating the
// calculation.
constexpr std::string_view ed25519_fingerprint = "SHA256:+FnCRgidg4vmSzjZRHT+grrbAu2m8GHaDnUtJXnUpDk";

TEST(HostKeyFingerprint, IsTheUnpaddedBase64OfTheBlobsSha256AsSshKeygenShowsIt)
{
    EXPECT_EQ(host_key_fingerprint(ed25519_blob), ed25519_fingerprint);
    // 32 digest bytes are 44 base64 characters with one "=": always 43 without it.
    for (std::string_view blob : { std::string_view(), std::string_view("x"), std::string_view(ed25519_blob).substr(1) }) {
        // The blob is hashed as plain bytes and never parsed as a key: nothing at all, a single
        // letter and a key without its first byte all get a fingerprint.
        auto const fingerprint = host_key_fingerprint(blob);
        EXPECT_EQ(fingerprint.size(), 7u + 43u) << fingerprint;
        EXPECT_TRUE(fingerprint.starts_with("SHA256:"));
        EXPECT_EQ(fingerprint.find('='), std::string::npos);
    }
}

TEST(CheckHostKey, RemembersAnUnknownServerAcceptsTheSameKeyAndRefusesAnother)
{
    KnownHosts hosts;
    // An entry for another server is there from the start. It must not affect the unknown name
    // below, and later serves as the remembered key that doesn't match.
    hosts.map["other:22"] = "SHA256:other";

    HostKeyVerdict first;
    EXPECT_TRUE(check_host_key(hosts, "bastion:22", ed25519_blob, first));
    EXPECT_EQ(first.state, HostKeyVerdict::State::AcceptedNew);
    // Accepting a new server stores its fingerprint in the map, not the key; the next call
    // compares against this entry.
    EXPECT_EQ(hosts.map.at("bastion:22"), ed25519_fingerprint);

    HostKeyVerdict again;
    EXPECT_TRUE(check_host_key(hosts, "bastion:22", ed25519_blob, again));
    EXPECT_EQ(again.state, HostKeyVerdict::State::Matched);

    HostKeyVerdict changed;
    EXPECT_FALSE(check_host_key(hosts, "other:22", ed25519_blob, changed));
    EXPECT_EQ(changed.state, HostKeyVerdict::State::Mismatch);
    // A refusal reports both fingerprints, the remembered one and the one just presented.
    EXPECT_EQ(changed.expected, "SHA256:other");
    EXPECT_EQ(changed.presented, ed25519_fingerprint);
    // A mismatch must not overwrite the entry, or the changed key would be accepted on the next
    // try.
    EXPECT_EQ(hosts.map.at("other:22"), "SHA256:other");

    // Names are taken as given: another spelling or port is another server.
    HostKeyVerdict by_address;
    EXPECT_TRUE(check_host_key(hosts, "10.0.0.5:22", ed25519_blob, by_address));
    HostKeyVerdict other_port;
    EXPECT_TRUE(check_host_key(hosts, "bastion:2222", ed25519_blob, other_port));
    // The four are the entry set up at the start, the first bastion name, the numeric address and
    // the second port. The repeated and the refused check added nothing.
    EXPECT_EQ(hosts.map.size(), 4u);
}

// Works in a temporary folder of its own, with the file name that KnownHosts::load looks for
// there. Tests put content in place with write() and use names_in_folder() to see that nothing
// else was left behind.
class KnownHostsFileTest : public testing::Test {
protected:
    std::filesystem::path file() const { return m_data.path() / "ssh_known_hosts.json"; }

    // The stream is a temporary that closes at the end of the statement, so the content is in the
    // file before a test loads it.
    void write(std::string const& content) { std::ofstream(file(), std::ios::binary) << content; }

    std::vector<std::string> names_in_folder() const
    {
        std::vector<std::string> names;
        for (auto const& entry : std::filesystem::directory_iterator(m_data.path()))
            names.push_back(entry.path().filename().string());
        // A directory is listed in no particular order, so the names are sorted to allow comparing
        // whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    LogCapture m_log;
    TempFolder m_data;
};

TEST_F(KnownHostsFileTest, SavesTheWholeMapInItsExactForm)
{
    struct Row {
        StringMap map;
        std::string file;
    };
    // The rows fix the two-space layout, the comma between entries, no newline at the end, and a
    // quote in a name written as \". An empty map is just {}.
    Row const rows[] = {
        { {}, "{}" },
        { { { "bastion:22", "SHA256:abc" } }, "{\n  \"bastion:22\": \"SHA256:abc\"\n}" },
        { { { "a:22", "x" }, { "b\"q:22", "y" } }, "{\n  \"a:22\": \"x\",\n  \"b\\\"q:22\": \"y\"\n}" },
    };
    for (auto const& row : rows) {
        KnownHosts hosts;
        hosts.path = file();
        // Each row is saved over the file of the one before, so an entry left from an earlier row
        // would show up here.
        hosts.map = row.map;
        ASSERT_FALSE(save_known_hosts(hosts).is_error());
        EXPECT_EQ(read_file(file()), row.file);
        // load takes the folder and adds the file name itself, while saving goes by the path in
        // the struct.
        auto loaded = KnownHosts::load(m_data.path());
        ASSERT_FALSE(loaded.is_error());
        EXPECT_EQ(loaded.value()->map, row.map);
    }
    EXPECT_EQ(names_in_folder(), std::vector<std::string> { "ssh_known_hosts.json" });
}

// The file is replaced by a rename, never truncated and rewritten in place: another name for the old file keeps
// the old content whole, and no temporary file stays behind.
TEST_F(KnownHostsFileTest, SavingReplacesTheFileWholeThroughARename)
{
    write("{\"old:22\":\"SHA256:old\"}");
    auto const other_name = m_data.path() / "linked-copy";
    // A hard link is a second name for the same file, not a copy. Writing in place would change
    // what both names show, whereas a rename only moves the first name to a new file.
    ASSERT_EQ(::link(file().c_str(), other_name.c_str()), 0);

    KnownHosts hosts;
    hosts.path = file();
    hosts.map["new:22"] = "SHA256:new";
    ASSERT_FALSE(save_known_hosts(hosts).is_error());
    EXPECT_EQ(read_file(file()), "{\n  \"new:22\": \"SHA256:new\"\n}");
    EXPECT_EQ(read_file(other_name), "{\"old:22\":\"SHA256:old\"}");
    EXPECT_EQ(names_in_folder(), (std::vector<std::string> { "linked-copy", "ssh_known_hosts.json" }));
}

TEST_F(KnownHostsFileTest, ASaveThatCantWriteIsAnIoErrorAndTheMapKeepsItsEntries)
{
    KnownHosts hosts;
    // The parent folder doesn't exist, and saving doesn't create it.
    hosts.path = m_data.path() / "missing-folder" / "ssh_known_hosts.json";
    hosts.map["new:22"] = "SHA256:new";
    auto saved = save_known_hosts(hosts);
    ASSERT_TRUE(saved.is_error());
    EXPECT_EQ(saved.error().display(), "io error: No such file or directory");
    // The entry stays in memory after the failed save, so the server is still known to this
    // process.
    EXPECT_EQ(hosts.map.size(), 1u);
}

TEST_F(KnownHostsFileTest, LoadingAnAbsentOrEmptyFileStartsEmpty)
{
    auto absent = KnownHosts::load(m_data.path());
    ASSERT_FALSE(absent.is_error());
    EXPECT_TRUE(absent.value()->map.empty());
    // The path is set even though there is no file yet, so a later save knows where to create it.
    EXPECT_EQ(absent.value()->path, file());

    write("{}");
    auto empty = KnownHosts::load(m_data.path());
    ASSERT_FALSE(empty.is_error());
    EXPECT_TRUE(empty.value()->map.empty());
    // A first start is normal and logs nothing, unlike the damaged file in the next test.
    EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(KnownHostsFileTest, ACorruptFileIsMovedAsideWithAWarningNamingBothPaths)
{
    // This is valid JSON, but the value is a number and not a string, so the shape is checked as
    // well as the syntax.
    write("{\"bastion:22\": 5}");
    auto loaded = KnownHosts::load(m_data.path());
    ASSERT_FALSE(loaded.is_error());
    EXPECT_TRUE(loaded.value()->map.empty());

    auto const names = names_in_folder();
    // A single name shows that the file was moved and not copied: nothing is left at the original
    // path.
    ASSERT_EQ(names.size(), 1u);
    ASSERT_TRUE(names[0].starts_with("ssh_known_hosts.json.corrupt-")) << names[0];
    auto const aside = m_data.path() / names[0];
    EXPECT_EQ(read_file(aside), "{\"bastion:22\": 5}");
    auto const lines = m_log.lines();
    ASSERT_EQ(lines.size(), 1u);
    // The 5 is the 16th character of the text; the message gives column 17, the one just after it.
    EXPECT_EQ(lines[0], fmt::format("WARN  [state] {} is not a JSON object of strings (invalid type: integer `5`, expected a string at line 1 column 17); "
                                    "moved it to {} and starting with no remembered SSH hosts",
                            file().string(), aside.string()));

    // The next save writes only what is known since, and the damaged copy stays as it was.
    loaded.value()->map["bastion:22"] = "SHA256:new";
    ASSERT_FALSE(save_known_hosts(*loaded.value()).is_error());
    EXPECT_EQ(read_file(aside), "{\"bastion:22\": 5}");

    // A second damaged file in the same second gets a name of its own.
    write("not json");
    ASSERT_FALSE(KnownHosts::load(m_data.path()).is_error());
    // Both damaged copies are there and the live file is gone. Had they shared a name, the second
    // would have replaced the first and left only one.
    EXPECT_EQ(names_in_folder().size(), 2u);
}

TEST_F(KnownHostsFileTest, AFileThatIsThereButCantBeReadIsAnIoError)
{
    // A directory in the file's place exists but can't be read as a file. Unlike an absent or
    // damaged file, this is returned as an error and not treated as an empty start.
    std::filesystem::create_directories(file());
    auto loaded = KnownHosts::load(m_data.path());
    ASSERT_TRUE(loaded.is_error());
    EXPECT_EQ(loaded.error().display(), "io error: Is a directory");
}

}
