// Loading private keys of every format from files made by ssh-keygen, openssl and puttygen, and the three
// failure texts.

#include "ssh/private_key.h"

#include "support/files.h"
#include "support/key_files.h"

#include <gtest/gtest.h>

#include <libssh/libssh.h>

namespace velmora {
namespace {

using test_support::KeyCase;
using test_support::KeyFactory;
using test_support::KeyFile;
using test_support::TempFolder;

std::string const needs_passphrase = "The private key is protected by a passphrase: fill in the key passphrase.";
std::string const wrong_passphrase = "Couldn't unlock the private key: the passphrase is wrong.";

std::string public_key_of(SshKey const& key)
{
    char* encoded = nullptr;
    if (ssh_pki_export_pubkey_base64(key.get(), &encoded) != SSH_OK)
        return {};
    std::string text = encoded;
    ssh_string_free_char(encoded);
    return text;
}

// The failure text of a load that must fail; the loaded key's type when it does not.
std::string failure_text(std::filesystem::path const& path, std::optional<std::string> const& passphrase)
{
    auto key = load_private_key(path.string(), passphrase);
    if (!key.is_error())
        return std::string("loaded a ") + ssh_key_type_to_char(ssh_key_type(key.value().get())) + " key";
    EXPECT_EQ(key.error().kind(), AppError::Kind::SshTunnel);
    return key.error().text();
}

class PrivateKeyFormatTest : public ::testing::TestWithParam<KeyCase> { };

TEST_P(PrivateKeyFormatTest, LoadsTheKeyWithItsPassphraseAndNamesWhatIsMissingOrWrong)
{
    TempFolder folder("velmora-keys");
    KeyFactory factory(folder.path());
    auto const file = GetParam().make(factory);
    ASSERT_EQ(factory.failure(), "");
    ASSERT_FALSE(file.public_key.empty());

    auto key = load_private_key(file.path.string(), file.passphrase);
    ASSERT_FALSE(key.is_error()) << key.error().text();
    EXPECT_TRUE(ssh_key_is_private(key.value().get()));
    EXPECT_EQ(public_key_of(key.value()), file.public_key);

    if (file.passphrase) {
        EXPECT_EQ(failure_text(file.path, std::nullopt), needs_passphrase);
        EXPECT_EQ(failure_text(file.path, "not the passphrase"), wrong_passphrase);
        EXPECT_EQ(failure_text(file.path, ""), wrong_passphrase);
    } else {
        // A passphrase the key does not need is not used.
        auto again = load_private_key(file.path.string(), std::string("not needed"));
        ASSERT_FALSE(again.is_error()) << again.error().text();
        EXPECT_EQ(public_key_of(again.value()), file.public_key);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, PrivateKeyFormatTest, ::testing::ValuesIn(test_support::key_format_cases()),
    [](auto const& info) { return info.param.name; });

// Replaces the first base64 symbol of the private lines, so the decoded private fields change.
std::string with_private_line_changed(std::string text)
{
    auto const lines = text.find("Private-Lines: ");
    auto const symbol = text.find('\n', lines) + 1;
    text[symbol] = text[symbol] == 'A' ? 'B' : 'A';
    return text;
}

std::string with_crlf_lines(std::string const& text)
{
    std::string converted;
    for (char const c : text) {
        if (c == '\n')
            converted += '\r';
        converted += c;
    }
    return converted;
}

// The file with the value of its "<field>: " line replaced.
std::function<std::string(std::string const&)> with_field(std::string field, std::string value)
{
    return [field = field + ": ", value](std::string const& text) {
        auto changed = text;
        auto const start = changed.find(field);
        if (start == std::string::npos)
            return changed;
        auto const value_start = start + field.size();
        changed.replace(value_start, changed.find_first_of("\r\n", value_start) - value_start, value);
        return changed;
    };
}

struct DamagedPpkCase {
    std::string name;
    bool encrypted;
    std::function<std::string(std::string const&)> change;
    std::optional<std::string> passphrase;
    std::string expected;
};

void PrintTo(DamagedPpkCase const& damage, std::ostream* stream)
{
    *stream << damage.name;
}

class DamagedPpkTest : public ::testing::TestWithParam<DamagedPpkCase> { };

// The MAC covers every field: a changed file fails it, which reads as a wrong passphrase only when the file
// is encrypted (the two cannot be told apart).
TEST_P(DamagedPpkTest, FailsWithTheReadersText)
{
    auto const& damage = GetParam();
    TempFolder folder("velmora-keys");
    KeyFactory factory(folder.path());
    auto const file = factory.ppk_copy(factory.source("ed25519"), "version=3,passes=1", damage.encrypted);
    ASSERT_EQ(factory.failure(), "");
    auto const changed = factory.write("changed.ppk", damage.change(test_support::read_file(file.path)));
    if (damage.expected.empty()) {
        auto key = load_private_key(changed.string(), damage.passphrase);
        ASSERT_FALSE(key.is_error()) << key.error().text();
        EXPECT_EQ(public_key_of(key.value()), file.public_key);
        return;
    }
    EXPECT_EQ(failure_text(changed, damage.passphrase), damage.expected);
}

std::string const mac_mismatch = "failed to load private key: the PuTTY key file is damaged: its MAC does not match";

INSTANTIATE_TEST_SUITE_P(Faults, DamagedPpkTest,
    ::testing::Values(
        DamagedPpkCase { "PrivateBytesChanged", false, with_private_line_changed, std::nullopt, mac_mismatch },
        DamagedPpkCase { "EncryptedPrivateBytesChanged", true, with_private_line_changed, test_support::key_passphrase, wrong_passphrase },
        DamagedPpkCase { "CommentChanged", false,
            [](std::string const& text) {
                auto changed = text;
                changed.replace(changed.find("Comment: ") + 9, 1, "X");
                return changed;
            },
            std::nullopt, mac_mismatch },
        DamagedPpkCase { "CutAfterThePublicLines", false,
            [](std::string const& text) { return text.substr(0, text.find("Private-Lines")); },
            std::nullopt, "failed to load private key: malformed PuTTY key file: expected the \"Private-Lines\" line" },
        DamagedPpkCase { "EncryptedCutBeforeTheMac", true,
            [](std::string const& text) { return text.substr(0, text.find("Private-MAC")); },
            test_support::key_passphrase, "failed to load private key: malformed PuTTY key file: expected the \"Private-MAC\" line" },
        DamagedPpkCase { "UnknownVersion", false,
            [](std::string const& text) { return "PuTTY-User-Key-File-4" + text.substr(text.find(':')); },
            std::nullopt, "failed to load private key: unsupported PuTTY key file version 4" },
        DamagedPpkCase { "UnknownEncryption", false,
            [](std::string const& text) {
                auto changed = text;
                changed.replace(changed.find("Encryption: none"), 16, "Encryption: aes128-ctr");
                return changed;
            },
            std::nullopt, "failed to load private key: unsupported PuTTY key encryption aes128-ctr" },
        // The file decides how much memory and time unlocking takes: more than a key may ask is refused, even
        // before the passphrase question.
        DamagedPpkCase { "Argon2MemoryAboveTheLimit", true, with_field("Argon2-Memory", "1048577"), std::nullopt,
            "failed to load private key: the PuTTY key's Argon2 parameters are unusable: more than 1 GiB of memory" },
        DamagedPpkCase { "Argon2WorkAboveTheLimit", true, with_field("Argon2-Passes", "4294967295"), test_support::key_passphrase,
            "failed to load private key: the PuTTY key's Argon2 parameters are unusable: more than 2 GiB of memory passes" },
        DamagedPpkCase { "Argon2LanesAboveTheLimit", true, with_field("Argon2-Parallelism", "17"), test_support::key_passphrase,
            "failed to load private key: the PuTTY key's Argon2 parameters are unusable: more than 16 lanes" },
        // A name from the file is shown short and printable, whatever the file holds.
        DamagedPpkCase { "GarbledEncryptionName", false, with_field("Encryption", "\x1b[2J" + std::string(60, 'x') + "\xc3\xa9"), std::nullopt,
            "failed to load private key: unsupported PuTTY key encryption ?[2J" + std::string(36, 'x') + "..." },
        // Saved on Windows: the same file with CR LF line ends still loads.
        DamagedPpkCase { "WindowsLineEnds", true, with_crlf_lines, test_support::key_passphrase, "" }),
    [](auto const& info) { return info.param.name; });

TEST(PrivateKeyTest, MissingFileGivesTheSystemsText)
{
    TempFolder folder("velmora-keys");
    EXPECT_EQ(failure_text(folder.path() / "absent", std::nullopt), "failed to load private key: No such file or directory");
    EXPECT_EQ(failure_text(folder.path() / "absent", "a passphrase"), "failed to load private key: No such file or directory");
}

TEST(PrivateKeyTest, FilesThatHoldNoUsableKeyFailToLoad)
{
    TempFolder folder("velmora-keys");
    KeyFactory factory(folder.path());
    struct Case {
        std::string name;
        std::string content;
        std::string expected;
    };
    std::vector<Case> const cases {
        { "text", "hello, I am not a key\n", "the file holds no private key in a known format" },
        { "binary", std::string("\x30\x82\x01\xff\xfe\x00", 6), "stream did not contain valid UTF-8" },
        { "public key", "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIAYpKsVZ4Dvp8mYbV0VVw/Im2Jw1FwSAz3+pJMaXIP2h x\n",
            "the file holds no private key in a known format" },
        { "OpenSSH armour around garbage", "-----BEGIN OPENSSH PRIVATE KEY-----\nbm90IGEga2V5\n-----END OPENSSH PRIVATE KEY-----\n",
            "malformed OpenSSH private key" },
        { "certificate", "-----BEGIN CERTIFICATE-----\nMAA=\n-----END CERTIFICATE-----\n", "unsupported PEM block \"CERTIFICATE\"" },
        { "PEM armour around garbage", "-----BEGIN RSA PRIVATE KEY-----\nbm90IGEga2V5\n-----END RSA PRIVATE KEY-----\n",
            "malformed PEM key: " },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const text = failure_text(factory.write("file", c.content), std::nullopt);
        // A text ending in ": " is followed by OpenSSL's own reason, which varies between its versions.
        if (c.expected.ends_with(": "))
            EXPECT_TRUE(text.starts_with("failed to load private key: " + c.expected) && text.size() > 28 + c.expected.size()) << text;
        else
            EXPECT_EQ(text, "failed to load private key: " + c.expected);
    }
}

// DSA keys (and other algorithms a login can't use) are refused by name in every container, even encrypted.
TEST(PrivateKeyTest, DsaKeysAreRefusedInEveryFormat)
{
    TempFolder folder("velmora-keys");
    KeyFactory factory(folder.path());
    auto const ppk = folder.path() / "dsa.ppk";
    factory.run({ "puttygen", "-t", "dsa", "-b", "1024", "-q", "-o", ppk.string(), "--ppk-param", "version=2", "--new-passphrase", "/dev/null" });
    auto const pem = folder.path() / "dsa.pem";
    factory.run({ "puttygen", ppk.string(), "-O", "private-openssh", "-o", pem.string() });
    auto const openssh = folder.path() / "dsa.openssh";
    factory.run({ "puttygen", ppk.string(), "-O", "private-openssh-new", "-o", openssh.string() });
    ASSERT_EQ(factory.failure(), "");

    EXPECT_EQ(failure_text(ppk, std::nullopt), "failed to load private key: unsupported key type ssh-dss");
    EXPECT_EQ(failure_text(pem, std::nullopt), "failed to load private key: unsupported key type DSA");
    EXPECT_EQ(failure_text(openssh, std::nullopt), "failed to load private key: unsupported key type ssh-dss");
}

}
}
