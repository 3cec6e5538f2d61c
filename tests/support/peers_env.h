#pragma once
// The env file of the run's test peers (scripts/test-peers.sh writes it, VELMORA_TEST_PEERS names it): KEY=value
// lines, blank lines and "#" comments. Each peer's helper reads its own keys from it.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::test_support {

struct PeersEnvRead {
    std::optional<std::map<std::string, std::string>> variables;
    // Why there are none: the file can't be read, or a line is not KEY=value.
    std::string problem;
};

PeersEnvRead read_peers_env(std::filesystem::path const& env_file);

// Where the env file is, or why there is none and whether a test must then fail (VELMORA_REQUIRE_PEERS=1)
// rather than skip.
struct PeersEnvLocation {
    std::optional<std::filesystem::path> file;
    std::string problem;
    bool required { false };
};

PeersEnvLocation locate_peers_env();

// 1 to 65535, the whole text.
std::optional<std::uint16_t> parse_port(std::string_view text);

}
