#pragma once
// SSH tunnels to a broker behind a bastion host: what a tunnel logs in with, read from the secret store when a
// session opens, and the opening of one tunnel to a fixed target.

#include "foundation/result.h"
#include "foundation/runtime/async.h"
#include "profiles/models/connection_profile.h"
#include "secrets/secret_store.h"
#include "ssh/known_hosts.h"
#include "ssh/tunnel_handle.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace velmora {

// Every copy overwrites its secret when it goes away, so the text doesn't linger in freed memory.
struct SshPasswordCredentials {
    ~SshPasswordCredentials();
    std::string password;
};

struct SshPrivateKeyCredentials {
    ~SshPrivateKeyCredentials();
    std::string key_path;
    std::optional<std::string> passphrase;
};

struct SshAgentCredentials { };

using SshCredentials = std::variant<SshPasswordCredentials, SshPrivateKeyCredentials, SshAgentCredentials>;

// The credentials of the profile's tunnel, by its authMethod: the saved "ssh-password" (InvalidInput "SSH
// password not set" when there is none), the key path (InvalidInput "SSH private key path not set" when it
// is missing) with the saved "ssh-key-passphrase" when the key has one, or the agent. A secret store failure
// is a Secret error. Only for a profile with a tunnel.
Result<SshCredentials> ssh_credentials(ConnectionProfile const& profile, SecretStore& secrets);

struct SshTunnelRequest {
    std::string ssh_host;
    std::uint16_t ssh_port { 0 };
    std::string ssh_user;
    SshCredentials credentials;
    // As seen from the SSH server.
    std::string target_host;
    std::uint16_t target_port { 0 };
};

// Connects and logs in to the SSH server, checking its host key against the remembered ones right after the key
// exchange (before any credential is sent) and saving them, and starts forwarding every connection made to a
// fresh local port on 127.0.0.1 to the target. SshTunnel errors for SSH failures (the exact host-key mismatch
// text, "SSH authentication failed" for a refused or only partly accepted login, "SSH agent authentication is
// not yet supported" after the handshake, "the SSH server did not answer within 15 s" when connect, handshake
// and login take longer), Io for the known-hosts file and the local listener. The blocking work runs on a thread
// of the connection's own, which then serves the tunnel; the caller's worker only waits.
Task<Result<std::shared_ptr<TunnelHandle>>> open_ssh_tunnel(SshTunnelRequest request, KnownHosts& known_hosts);

}
