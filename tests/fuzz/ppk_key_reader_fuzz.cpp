// Feeds arbitrary bytes to the PuTTY key reader, without a passphrase and with one, and checks that it only
// asks for a passphrase it was not given, only calls a given one wrong, refuses everything else with a clear
// text, and that a key it reads is one a login can use and can be handed on in the OpenSSH form.
#include "clear_text.h"
#include "ssh/ppk_key.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

using namespace velmora;
using fuzz::require;

// The passphrase of the encrypted seeds.
std::string const seed_passphrase = "fuzz-seed";

void check(std::string_view text, std::optional<std::string> const& passphrase)
{
    auto const read = read_ppk_key(text, passphrase);
    if (read.is_error()) {
        auto const& error = read.error();
        switch (error.failure) {
        case KeyFailure::NeedsPassphrase:
            require(!passphrase);
            break;
        case KeyFailure::WrongPassphrase:
            require(passphrase.has_value());
            break;
        case KeyFailure::Unreadable:
            require(fuzz::is_clear_text(error.description));
            break;
        }
        return;
    }
    require(is_ppk_text(text));
    auto const& key = read.value();
    require(is_supported_key_algorithm(key_algorithm(key.parts)));
    auto const openssh = openssh_private_key_text(key.parts, key.comment);
    std::string_view const begin = "-----BEGIN OPENSSH PRIVATE KEY-----";
    require(openssh.size() > begin.size() && std::string_view(reinterpret_cast<char const*>(openssh.data()), begin.size()) == begin);
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const text(reinterpret_cast<char const*>(data), size);
    check(text, std::nullopt);
    check(text, seed_passphrase);
    return 0;
}
