#pragma once
// The secret store kept in the system's keychain (the Secret Service): one item per entry key, no state here.

#include "foundation/result.h"
#include "secrets/secret_store.h"

#include <string>

namespace velmora {

// The credential layer's faults, each with its fixed description.
struct CredentialError {
    enum class Kind {
        // "Platform failure: {}"
        PlatformFailure,
        // "Couldn't access platform storage: {}"
        NoStorageAccess,
        // "Password data is not valid UTF-8"
        BadEncoding,
        // "Value of '{}' is invalid: {}"
        Invalid,
        // "No default store has been set, so cannot search or create entries"
        NoDefaultStore,
    };
    Kind kind;
    std::string detail {};
    std::string attribute {};

    std::string description() const;
};

// Makes the system keychain the process's credential store. It is tried once per process; its outcome is
// kept and handed to every later caller, who wait while the first call runs. Bounded in time and never asks
// the user anything (see probe_secret_service).
Result<void, CredentialError> install_credential_store();

// Items carry the service "velmora", the entry key as the user name and the label "{entry key}.velmora".
// When installing the credential store failed, every operation fails with the no-default-store error.
// Every failure writes one Warn line under velmora_lib::secrets, "keychain {} of {} failed: {}"; the value
// itself is never logged.
class KeychainSecretStore final : public SecretStore {
public:
    Result<void, SecretFailure> set(std::string_view id, SecretKind kind, std::string_view value) override;
    Result<std::optional<std::string>, SecretFailure> get(std::string_view id, SecretKind kind) override;
    Result<void, SecretFailure> remove(std::string_view id, SecretKind kind) override;
};

}
