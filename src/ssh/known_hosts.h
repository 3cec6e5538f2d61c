#pragma once
// The remembered SSH host keys, shared by every tunnel: "host:port" of a server to its key fingerprint text.

#include "json/reader.h"
#include "result.h"

#include <filesystem>
#include <memory>
#include <mutex>

namespace velmora {

struct KnownHosts {
    std::filesystem::path path;
    // Held while a host key is checked and the file rewritten, so two first connections can't race.
    std::mutex mutex;
    StringMap map;

    // Creates the data folder, then reads "ssh_known_hosts.json" from it. A file whose metadata can't be read
    // gives an empty map, and so does a text that is not a JSON object of strings (the file is left as it is);
    // a file that is there but can't be read as UTF-8 text is an Io error.
    static Result<std::shared_ptr<KnownHosts>> load(std::filesystem::path const& data_folder);
};

}
