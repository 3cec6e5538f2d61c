// Feeds arbitrary bytes to the private key loader (OpenSSH, PEM and PuTTY texts) and checks that every
// failure is one of its three texts with a clear reason, and that a key it loads is a private key of a type a
// login can use. PuTTY texts are read with a passphrase too; OpenSSH and PEM keys only without one, since
// with one libssh and OpenSSL spend whatever key-derivation work the file names.
#include "clear_text.h"
#include "ssh/private_key.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

using namespace velmora;
using fuzz::require;

std::string const seed_passphrase = "fuzz-seed";
std::string_view const needs_passphrase = "The private key is protected by a passphrase: fill in the key passphrase.";
std::string_view const wrong_passphrase = "Couldn't unlock the private key: the passphrase is wrong.";
std::string_view const failed = "failed to load private key: ";

void check(std::string_view text, std::optional<std::string> const& passphrase)
{
    auto const loaded = load_private_key_text(std::string(text), passphrase);
    if (loaded.is_error()) {
        require(loaded.error().kind() == AppError::Kind::SshTunnel);
        auto const message = loaded.error().text();
        if (message == needs_passphrase)
            require(!passphrase);
        else if (message == wrong_passphrase)
            require(passphrase.has_value());
        else
            require(message.starts_with(failed) && fuzz::is_clear_text(std::string_view(message).substr(failed.size())));
        return;
    }
    ssh_key const key = loaded.value().get();
    require(key != nullptr && ssh_key_is_private(key));
    auto const type = ssh_key_type(key);
    require(type == SSH_KEYTYPE_RSA || type == SSH_KEYTYPE_ECDSA_P256 || type == SSH_KEYTYPE_ECDSA_P384
        || type == SSH_KEYTYPE_ECDSA_P521 || type == SSH_KEYTYPE_ED25519);
}

bool is_ppk(std::string_view text)
{
    auto const start = text.find_first_not_of(" \t\r\n\f\v");
    return start != std::string_view::npos && text.substr(start).starts_with("PuTTY-User-Key-File-");
}

}

// libssh 0.10 loses a few bytes on some malformed OpenSSH keys it refuses; that leak is the library's, not
// the loader's, and would otherwise end every run.
extern "C" char const* __lsan_default_suppressions()
{
    return "leak:libssh.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const text(reinterpret_cast<char const*>(data), size);
    check(text, std::nullopt);
    if (is_ppk(text))
        check(text, seed_passphrase);
    return 0;
}
