#include "ssh/ssh_tunnel.h"

#include <cassert>

namespace velmora {

Result<SshCredentials> ssh_credentials(ConnectionProfile const& profile, SecretStore& secrets)
{
    assert(profile.ssh_tunnel);
    auto const& tunnel = *profile.ssh_tunnel;
    auto const& profile_id = profile.id;
    switch (tunnel.auth_method) {
    case SshAuthMethod::Password: {
        auto password = secrets.get(profile_id, SecretKind::SshPassword);
        if (password.is_error())
            return AppError::secret(password.release_error().text);
        if (!password.value())
            return AppError::invalid_input("SSH password not set");
        return SshCredentials(SshPasswordCredentials { std::move(*password.value()) });
    }
    case SshAuthMethod::PrivateKey: {
        if (!tunnel.private_key_path)
            return AppError::invalid_input("SSH private key path not set");
        std::optional<std::string> passphrase;
        if (tunnel.private_key_has_passphrase) {
            auto saved = secrets.get(profile_id, SecretKind::SshKeyPassphrase);
            if (saved.is_error())
                return AppError::secret(saved.release_error().text);
            passphrase = std::move(saved.value());
        }
        return SshCredentials(SshPrivateKeyCredentials { *tunnel.private_key_path, std::move(passphrase) });
    }
    case SshAuthMethod::Agent:
        break;
    }
    return SshCredentials(SshAgentCredentials {});
}

// FIXME: The tunnel itself (SSH connection, host-key check, local listener and forwarding) is not built yet;
// until it is, every tunnel fails, the agent with the refusal it will keep.
Task<Result<std::shared_ptr<TunnelHandle>>> open_ssh_tunnel(SshTunnelRequest request, KnownHosts&)
{
    if (std::holds_alternative<SshAgentCredentials>(request.credentials))
        co_return AppError::ssh_tunnel("SSH agent authentication is not yet supported");
    co_return AppError::ssh_tunnel("SSH tunnels are not available in this version");
}

}
