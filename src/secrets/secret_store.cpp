#include "secrets/secret_store.h"

#include <fmt/format.h>

namespace velmora {

std::string_view secret_kind_name(SecretKind kind)
{
    switch (kind) {
    case SecretKind::Password:
        return "password";
    case SecretKind::SshPassword:
        return "ssh-password";
    case SecretKind::SshKeyPassphrase:
        return "ssh-key-passphrase";
    case SecretKind::OAuth2ClientSecret:
        return "oauth2-client-secret";
    }
    return "password";
}

std::string secret_entry_key(std::string_view profile_id, SecretKind kind)
{
    return fmt::format("{}:{}", profile_id, secret_kind_name(kind));
}

Result<void, SecretFailure> SecretStore::delete_all(std::string_view id)
{
    for (auto kind : all_secret_kinds) {
        auto removed = remove(id, kind);
        if (removed.is_error())
            return removed;
    }
    return {};
}

}
