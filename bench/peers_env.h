#pragma once
// The benchmarks' view of the test peers' env file (scripts/test-peers.sh writes it): KEY=value lines.

#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmora::bench {

// Every key of the file, or nothing when it can't be read or lacks one of `required`.
inline std::optional<std::map<std::string, std::string>> read_peers_env(char const* path, std::vector<char const*> const& required)
{
    std::ifstream file(path);
    if (!file)
        return std::nullopt;
    std::map<std::string, std::string> values;
    for (std::string line; std::getline(file, line);) {
        auto equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos)
            continue;
        values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    for (auto const* key : required) {
        if (!values.contains(key))
            return std::nullopt;
    }
    return values;
}

}
