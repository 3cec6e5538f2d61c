#pragma once
// Private key files in every format the SSH login reads, made at test time with ssh-keygen, openssl and
// puttygen from a few source keys, each with the public key it must load as.

#include "foundation/encoding/base64.h"
#include "support/child_process.h"
#include "support/files.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmora::test_support {

inline std::string const key_passphrase = "correct horse 42";

struct KeyFile {
    std::string name;
    std::filesystem::path path;
    // Set for an encrypted file.
    std::optional<std::string> passphrase;
    // The base64 of the SSH public key blob the file must load as.
    std::string public_key;

    // The public key as an authorized_keys line: the algorithm named in the blob, the blob and a comment.
    std::string public_key_line() const
    {
        auto blob = base64_decode(public_key);
        if (blob.is_error() || blob.value().size() < 4)
            return {};
        auto const& bytes = blob.value();
        std::size_t const length = (std::size_t(std::uint8_t(bytes[0])) << 24) | (std::size_t(std::uint8_t(bytes[1])) << 16)
            | (std::size_t(std::uint8_t(bytes[2])) << 8) | std::size_t(std::uint8_t(bytes[3]));
        if (bytes.size() < 4 + length)
            return {};
        return bytes.substr(4, length) + " " + public_key + " velmora-test";
    }
};

// Runs a key tool with a plain environment; the outcome carries its outputs for failure messages.
inline ChildOutcome run_key_tool(std::vector<std::string> const& arguments, std::filesystem::path const& home)
{
    return run_child(arguments, { "PATH=/usr/bin:/bin", "HOME=" + home.string(), "LC_ALL=C" }, "");
}

class KeyFactory {
public:
    explicit KeyFactory(std::filesystem::path folder) : m_folder(std::move(folder))
    {
        write_file(passphrase_file(), key_passphrase);
    }

    // The first failing tool's command line and output; empty while all went well.
    std::string const& failure() const { return m_failure; }

    // An OpenSSH-format source key of the type ("rsa", "ecdsa", "ed25519") and size (0: the tool's default).
    KeyFile source(std::string const& type, int bits = 0)
    {
        auto const name = bits ? type + std::to_string(bits) : type;
        auto const path = m_folder / ("source-" + name);
        std::vector<std::string> command { "ssh-keygen", "-q", "-t", type, "-N", "", "-C", "velmora-test", "-f", path.string() };
        if (bits) {
            command.push_back("-b");
            command.push_back(std::to_string(bits));
        }
        run(command);
        auto const public_line = read_file(path.string() + ".pub");
        auto const begin = public_line.find(' ') + 1;
        auto const end = public_line.find_first_of(" \n", begin);
        return KeyFile { "openssh " + name, path, std::nullopt, public_line.substr(begin, end - begin) };
    }

    // The source rewritten by `ssh-keygen -p` in the format ("openssh", "PEM" or "PKCS8"), optionally encrypted.
    KeyFile keygen_copy(KeyFile const& source, std::string const& format, bool encrypted)
    {
        auto key = copy_of(source, format + (encrypted ? " encrypted" : ""));
        std::vector<std::string> command { "ssh-keygen", "-q", "-p", "-P", "", "-N", encrypted ? key_passphrase : "", "-f", key.path.string() };
        if (format != "openssh") {
            command.push_back("-m");
            command.push_back(format);
        }
        run(command);
        key.passphrase = encrypted ? std::optional(key_passphrase) : std::nullopt;
        return key;
    }

    // The source as a PuTTY file; `parameters` go to puttygen's --ppk-param (version, kdf, passes, ...).
    KeyFile ppk_copy(KeyFile const& source, std::string const& parameters, bool encrypted)
    {
        auto key = copy_of(source, "ppk " + parameters + (encrypted ? " encrypted" : ""));
        auto const output = key.path.string() + ".ppk";
        std::vector<std::string> command { "puttygen", source.path.string(), "-O", "private", "-o", output, "--ppk-param", parameters };
        if (encrypted) {
            command.push_back("--new-passphrase");
            command.push_back(passphrase_file().string());
        }
        run(command);
        key.path = output;
        key.passphrase = encrypted ? std::optional(key_passphrase) : std::nullopt;
        return key;
    }

    // An Ed25519 key in PKCS#8, which ssh-keygen cannot write: made by openssl, plain or PBES2-encrypted.
    KeyFile pkcs8_ed25519(bool encrypted)
    {
        auto const plain = m_folder / "pkcs8-ed25519";
        auto const encrypted_path = m_folder / "pkcs8-ed25519-encrypted";
        auto const public_der = m_folder / "pkcs8-ed25519.pub.der";
        run({ "openssl", "genpkey", "-algorithm", "ed25519", "-out", plain.string() });
        run({ "openssl", "pkcs8", "-topk8", "-v2", "aes-256-cbc", "-in", plain.string(), "-out", encrypted_path.string(), "-passout", "file:" + passphrase_file().string() });
        run({ "openssl", "pkey", "-in", plain.string(), "-pubout", "-outform", "DER", "-out", public_der.string() });
        // The raw public key ends the DER form; the SSH blob is the name and the key, each length-prefixed.
        auto const der = read_file(public_der);
        std::string const raw_public = der.size() >= 32 ? der.substr(der.size() - 32) : std::string {};
        std::string blob { "\0\0\0\x0bssh-ed25519\0\0\0\x20", 19 };
        blob += raw_public;
        auto const public_key = base64_encode(blob);
        if (encrypted)
            return { "PKCS8 encrypted ed25519", encrypted_path, key_passphrase, public_key };
        return { "PKCS8 ed25519", plain, std::nullopt, public_key };
    }

    // A file with the given content (a fault the tools do not make).
    std::filesystem::path write(std::string const& name, std::string const& content)
    {
        auto const path = m_folder / name;
        write_file(path, content);
        return path;
    }

    ChildOutcome run(std::vector<std::string> const& arguments)
    {
        auto outcome = run_key_tool(arguments, m_folder);
        if (outcome.exit_code != 0 && m_failure.empty()) {
            for (auto const& argument : arguments)
                m_failure += argument + " ";
            m_failure += "-> " + std::to_string(outcome.exit_code) + ": " + outcome.output + outcome.errors;
        }
        return outcome;
    }

private:
    std::filesystem::path passphrase_file() const { return m_folder / "passphrase"; }

    static void write_file(std::filesystem::path const& path, std::string const& content)
    {
        std::ofstream(path, std::ios::binary) << content;
        std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }

    KeyFile copy_of(KeyFile const& source, std::string const& label)
    {
        auto const name = source.name.substr(source.name.find(' ') + 1);
        auto const path = m_folder / ("key-" + std::to_string(++m_count));
        std::filesystem::copy_file(source.path, path);
        std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        return KeyFile { label + " " + name, path, std::nullopt, source.public_key };
    }

    std::filesystem::path m_folder;
    std::string m_failure;
    int m_count { 0 };
};

// One key file in one format, made when a test needs it (each test runs in its own process).
struct KeyCase {
    // A test name: letters, digits and underscores.
    std::string name;
    std::function<KeyFile(KeyFactory&)> make;
};

inline void PrintTo(KeyCase const& key_case, std::ostream* stream)
{
    *stream << key_case.name;
}

// Every format the login reads, from RSA, ECDSA (three curves) and Ed25519 keys.
inline std::vector<KeyCase> key_format_cases()
{
    struct Source {
        std::string name;
        std::string type;
        int bits;
    };
    std::vector<Source> const rsa_ecdsa { { "rsa", "rsa", 2048 }, { "ecdsa256", "ecdsa", 256 }, { "ecdsa521", "ecdsa", 521 } };
    std::vector<Source> const all { { "rsa", "rsa", 2048 }, { "ecdsa256", "ecdsa", 256 }, { "ecdsa384", "ecdsa", 384 },
        { "ecdsa521", "ecdsa", 521 }, { "ed25519", "ed25519", 0 } };
    std::vector<KeyCase> cases;
    for (auto const& source : all) {
        cases.push_back({ "openssh_" + source.name, [=](KeyFactory& f) { return f.source(source.type, source.bits); } });
        cases.push_back({ "openssh_encrypted_" + source.name, [=](KeyFactory& f) { return f.keygen_copy(f.source(source.type, source.bits), "openssh", true); } });
    }
    // PKCS#1 for RSA and SEC1 for ECDSA ("PEM"); ssh-keygen encrypts them in the legacy PEM form (AES-128-CBC)
    // and PKCS#8 with PBES2.
    for (auto const& source : rsa_ecdsa) {
        for (std::string const format : { "PEM", "PKCS8" }) {
            for (bool const encrypted : { false, true }) {
                cases.push_back({ format + (encrypted ? "_encrypted_" : "_") + source.name,
                    [=](KeyFactory& f) { return f.keygen_copy(f.source(source.type, source.bits), format, encrypted); } });
            }
        }
    }
    cases.push_back({ "PKCS8_ed25519", [](KeyFactory& f) { return f.pkcs8_ed25519(false); } });
    cases.push_back({ "PKCS8_encrypted_ed25519", [](KeyFactory& f) { return f.pkcs8_ed25519(true); } });
    for (auto const& source : all) {
        for (std::string const version : { "2", "3" }) {
            for (bool const encrypted : { false, true }) {
                // Two Argon2 passes keep the test quick; the flavours get their own cases below.
                auto const parameters = "version=" + version + (version == "3" && encrypted ? ",passes=2" : "");
                cases.push_back({ "ppk" + version + (encrypted ? "_encrypted_" : "_") + source.name,
                    [=](KeyFactory& f) { return f.ppk_copy(f.source(source.type, source.bits), parameters, encrypted); } });
            }
        }
    }
    // Each Argon2 flavour, with the file's own memory, passes and parallelism.
    std::vector<std::pair<std::string, std::string>> const argon2 {
        { "argon2i", "version=3,kdf=argon2i,memory=4096,passes=3,parallelism=2" },
        { "argon2d", "version=3,kdf=argon2d,memory=16384,passes=1" },
        { "argon2id", "version=3,kdf=argon2id,memory=8192,passes=2,parallelism=3" },
    };
    for (auto const& [name, parameters] : argon2) {
        cases.push_back({ "ppk3_" + name + "_ed25519", [=](KeyFactory& f) { return f.ppk_copy(f.source("ed25519"), parameters, true); } });
    }
    return cases;
}

}
