// Feeds arbitrary bytes to the connections export file reader and checks that it answers one candidate per
// element of "connections", that every entry that reads is written back and read again unchanged (its
// secrets included), and that an unreadable entry's text always names it.
#include "foundation/json/reader.h"
#include "profiles/export_file.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

namespace {

using namespace velmora;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// The profile an entry describes, as the writer takes it.
ConnectionProfile profile_of(ConnectionProfileInput const& input)
{
    ConnectionProfile profile;
    profile.name = input.name;
    profile.color = input.color;
    profile.environment = input.environment;
    profile.source = input.source;
    profile.auth = input.auth;
    profile.oauth2 = input.oauth2;
    profile.username = input.username;
    profile.tls = input.tls;
    profile.amqp = input.amqp;
    profile.ssh_tunnel = input.ssh_tunnel;
    profile.advanced = input.advanced;
    return profile;
}

void check_round_trip(ConnectionProfileInput const& input)
{
    require(!input.id);
    ExportedSecrets const secrets { input.oauth2_client_secret, input.password, input.ssh_password, input.ssh_key_passphrase };
    auto const written = write_file_entry(profile_of(input), secrets);
    auto reader = JsonReader::from_value(written);
    auto reread = read_file_entry(reader);
    require(!reread.is_error());
    auto expected = input;
    expected.oauth2.has_secret = false;
    require(reread.value() == expected);
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const text(reinterpret_cast<char const*>(data), size);
    auto read = read_export_file(text);
    if (read.is_error()) {
        require(read.error().kind() == AppError::Kind::InvalidInput);
        return 0;
    }
    // A file that reads is JSON with a "connections" array of as many elements as there are candidates.
    auto document = parse_json(text);
    require(!document.is_error());
    auto const& connections = document.value().as_object().find("connections")->as_array();
    require(connections.size() == read.value().size());
    for (std::size_t index = 0; index < connections.size(); ++index) {
        auto const& candidate = read.value()[index];
        if (auto const* entry = std::get_if<ReadableEntry>(&candidate)) {
            require(!entry->warning);
            check_round_trip(entry->input);
        } else {
            auto const& error = std::get<UnreadableEntry>(candidate).error;
            require(error.starts_with("\""));
            require(error.find("\" can't be read: ") != std::string::npos);
        }
    }
    return 0;
}
