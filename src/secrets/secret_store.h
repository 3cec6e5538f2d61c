#pragma once
// The one interface to where profile secrets live: the system's credential store or the encrypted file.

#include "foundation/result.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// The four kinds of secret a profile can have. The order is the order delete_all removes them in.
enum class SecretKind { Password, SshPassword, SshKeyPassphrase, OAuth2ClientSecret };

inline constexpr std::array<SecretKind, 4> all_secret_kinds { SecretKind::Password, SecretKind::SshPassword,
    SecretKind::SshKeyPassphrase, SecretKind::OAuth2ClientSecret };

// "password", "ssh-password", "ssh-key-passphrase", "oauth2-client-secret": part of every stored entry's key.
std::string_view secret_kind_name(SecretKind kind);

// "{profile id}:{kind name}"; the same in both stores.
std::string secret_entry_key(std::string_view profile_id, SecretKind kind);

// A store's failure text; callers turn it into AppError::secret, shown as "secret store error: {}".
struct SecretFailure {
    std::string text;
};

// Shared by every running command and called from several threads at once. The calls block (system calls,
// file reads and writes), so they run on a command's task, never on the main thread.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // Stores the value, replacing any value already there.
    virtual Result<void, SecretFailure> set(std::string_view id, SecretKind kind, std::string_view value) = 0;
    // Absent when there is no such entry.
    virtual Result<std::optional<std::string>, SecretFailure> get(std::string_view id, SecretKind kind) = 0;
    // Succeeds also when there was no entry.
    virtual Result<void, SecretFailure> remove(std::string_view id, SecretKind kind) = 0;

    // Removes the four kinds in order and stops at the first failure, leaving the later kinds in place.
    Result<void, SecretFailure> delete_all(std::string_view id);
};

}
