/*
 * Finds the test peers' env file through the environment, parses it into a map and checks port
 * texts. Failures come back as values, with a message for the file and its location, so the caller
 * decides whether to skip or fail.
 */
#include "support/peers_env.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdlib>
#include <fstream>

namespace velmora::test_support {

PeersEnvRead read_peers_env(std::filesystem::path const& env_file)
{
    std::ifstream stream(env_file);
    if (!stream)
        return PeersEnvRead { std::nullopt, fmt::format("cannot read the test peers' env file {}", env_file.string()) };
    std::map<std::string, std::string> variables;
    for (std::string line; std::getline(stream, line);) {
        if (line.empty() || line.front() == '#')
            continue;
        // Splits at the first '=', so A=b=c gives A the value b=c; an empty value passes, an empty
        // key does not.
        auto const equals = line.find('=');
        if (equals == std::string::npos || equals == 0)
            return PeersEnvRead { std::nullopt, fmt::format("{}: not a KEY=value line: {}", env_file.string(), line) };
        // A repeated key keeps its last value.
        variables[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return PeersEnvRead { std::move(variables), {} };
}

PeersEnvLocation locate_peers_env()
{
    char const* file = std::getenv("VELMORA_TEST_PEERS");
    char const* require = std::getenv("VELMORA_REQUIRE_PEERS");
    bool const required = require != nullptr && std::string_view(require) == "1";
    if (file == nullptr || *file == '\0')
        return PeersEnvLocation { std::nullopt, "no test peers: VELMORA_TEST_PEERS is not set (scripts/test.sh starts them with scripts/test-peers.sh)", required };
    return PeersEnvLocation { std::filesystem::path(file), {}, required };
}

std::optional<std::uint16_t> parse_port(std::string_view text)
{
    unsigned value = 0;
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing text such as 80x; the range check refuses 0 and 70000, which
    // the cast would wrap to 4464.
    if (error != std::errc {} || end != text.data() + text.size() || value == 0 || value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

}
