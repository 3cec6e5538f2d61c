#pragma once
// The private OpenSSH server of this test run (started by scripts/test-peers.sh beside the broker, named by the
// same env file in VELMORA_TEST_PEERS): where it listens, its test user and the host key fingerprints it shows.
//
// The server allows TCP forwarding to anything on 127.0.0.1 (the broker among it). On `port` it takes a password
// or a public key listed in `authorized_keys`; on `two_factor_port` it wants both, so a password alone is only a
// partial success there.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::test_support {

struct SshPeer {
    // 127.0.0.1
    std::string host;
    std::uint16_t port { 0 };
    std::uint16_t two_factor_port { 0 };
    // A local user that exists only for this run.
    std::string user;
    std::string password;
    // The user's authorized_keys file; add keys with `authorize_public_key`.
    std::filesystem::path authorized_keys;
    // "SHA256:..." of the ed25519 host key, the key a client preferring ed25519 is shown.
    std::string host_key_fingerprint;
    // Every host key's fingerprint: ed25519 first, then RSA.
    std::vector<std::string> host_key_fingerprints;
    // The server's own log (DEBUG2): logins with each public key's signature algorithm ("attempting public key
    // rsa-sha2-256 {base64 key}"), refusals and forwarding requests.
    std::filesystem::path log;
};

struct SshPeerLookup {
    std::optional<SshPeer> peer;
    std::string problem;
    // A missing peer fails the test (VELMORA_REQUIRE_PEERS=1, or an env file that is named but unusable).
    bool fail { false };
};

// Reads the env file VELMORA_TEST_PEERS names, once per process.
SshPeerLookup const& ssh_peer();

// Reads the SSH keys of an env file of `KEY=value` lines.
SshPeerLookup read_ssh_peer(std::filesystem::path const& env_file);

// Declares `SshPeer const& name` in a test body or SetUp, or ends the test there: skipped when no peer was
// started, failed when one is required.
#define REQUIRE_SSH_PEER(name)                                          \
    auto const& name##_lookup_ = ::velmora::test_support::ssh_peer();   \
    if (!name##_lookup_.peer) {                                         \
        if (name##_lookup_.fail)                                        \
            FAIL() << name##_lookup_.problem;                           \
        GTEST_SKIP() << name##_lookup_.problem;                         \
    }                                                                   \
    ::velmora::test_support::SshPeer const& name = *name##_lookup_.peer

// Raw traffic to a tunnel's local end on 127.0.0.1, bounded by a one-minute receive guard so a broken tunnel
// fails a test instead of hanging it.
//
// A connected socket, or -1 with errno set (ECONNREFUSED when nothing listens there any more).
int connect_local(std::uint16_t port);
// Whether the broker behind the port answers the AMQP 0-9-1 protocol header with connection.start.
bool amqp_answers_through(std::uint16_t port);
// Sends the whole text (nothing when it is empty) and reads until the other side closes; what came back ("" when the connection was
// closed without an answer).
std::string exchange_through(int socket, std::string_view request);
// "GET {path}" over HTTP/1.0 with basic credentials and "Host: {host}"; the whole answer, head and body.
std::string http_get_request(std::string_view host, std::string_view path, std::string_view user, std::string_view password);

// Appends one public key line (as in an OpenSSH ".pub" file) to the user's authorized_keys in a single write,
// so tests running side by side never tear each other's lines. Keys stay authorized for the rest of the run.
::testing::AssertionResult authorize_public_key(SshPeer const& peer, std::string_view line);

}
