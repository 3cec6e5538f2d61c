#pragma once
// The remembered SSH host keys, shared by every tunnel: "host:port" of a server to its key fingerprint text,
// trusted on first use and kept in "ssh_known_hosts.json" in the data folder.

#include "foundation/json/reader.h"
#include "foundation/result.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace velmora {

struct KnownHosts {
    static constexpr std::string_view file_name = "ssh_known_hosts.json";

    std::filesystem::path path;
    // Held while a host key is checked and while the file is rewritten, so two first connections can't race
    // and two saves never interleave. Taken before a connection's HostKeyVerdict, never after.
    std::mutex mutex;
    StringMap map;

    // Creates the data folder, then reads "ssh_known_hosts.json" from it. A file whose metadata can't be read
    // gives an empty map; a file that is there but can't be read as UTF-8 text is an Io error. A text that is
    // not a JSON object of strings is moved aside to "ssh_known_hosts.json.corrupt-{UTC time}" with a Warn
    // line naming both paths, and the map starts empty: the next save must not destroy what the user had.
    static Result<std::shared_ptr<KnownHosts>> load(std::filesystem::path const& data_folder);
};

// What the host-key check of one SSH connection found.
struct HostKeyVerdict {
    enum class State { Unchecked, AcceptedNew, Matched, Mismatch };

    std::mutex mutex;
    State state { State::Unchecked };
    // Only for Mismatch: the remembered fingerprint and the one the server showed.
    std::string expected;
    std::string presented;
};

// "SHA256:" and the unpadded standard base64 of the SHA-256 digest of a public key blob (the key's SSH wire
// encoding), as `ssh-keygen -l` shows it.
std::string host_key_fingerprint(std::string_view key_blob);

// Trust on first use for the server named `host_key_name` ("host:port" as the profile gives them): an unknown
// name is remembered with the key's fingerprint and accepted, a known one is accepted only with the same
// fingerprint. A different key sets the verdict to Mismatch and leaves the map as it is.
bool check_host_key(KnownHosts& known_hosts, std::string const& host_key_name, std::string_view key_blob, HostKeyVerdict& verdict);

// Writes the whole map to the file: through a temporary file in the same folder and a rename, so a crash or
// a full disk never leaves a half-written file. Io error with the system's text.
Result<void> save_known_hosts(KnownHosts& known_hosts);

}
