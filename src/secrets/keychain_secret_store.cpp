/*
 * Keeps secrets in the platform's keyring, one entry per id and kind. Each operation builds the
 * entry key, checks the outcome of a probe made once per process, and only then calls the keyring.
 * A failure becomes a CredentialError, whose description is both logged and returned as the
 * SecretFailure. The probe's outcome is the only state held here; values are not cached.
 */
#include "secrets/keychain_secret_store.h"

#include "foundation/encoding/utf8.h"
#include "foundation/logging.h"
#include "platform/keyring.h"

#include <mutex>

#include <fmt/format.h>

namespace velmora {

namespace {

// Part of every store, lookup and clear, so entries written under another name would no longer be
// found.
constexpr std::string_view service_name = "velmora";

// Takes the failure by value so that its texts can be moved out; a reason not matched above the
// end counts as a platform failure.
CredentialError from_keyring(KeyringFailure failure)
{
    switch (failure.reason) {
    case KeyringFailure::Reason::Access:
        return CredentialError { CredentialError::Kind::NoStorageAccess, std::move(failure.message) };
    case KeyringFailure::Reason::InvalidAttribute:
        return CredentialError { CredentialError::Kind::Invalid, std::move(failure.message), std::move(failure.attribute) };
    case KeyringFailure::Reason::Platform:
        break;
    }
    return CredentialError { CredentialError::Kind::PlatformFailure, std::move(failure.message) };
}

// Refuses every entry while the process has no credential store; the install error itself was logged at
// start-up, so entries report the store's absence instead.
Result<void, CredentialError> keychain_entry()
{
    if (install_credential_store().is_error())
        return CredentialError { CredentialError::Kind::NoDefaultStore };
    return {};
}

// Receives the entry key but not the secret's value, which keeps the value out of the arguments
// logged here.
SecretFailure keychain_error(std::string_view operation, std::string_view entry_key, CredentialError const& error)
{
    auto description = error.description();
    log_warn(log_target::secrets, "keychain {} of {} failed: {}", operation, entry_key, description);
    return SecretFailure { std::move(description) };
}

}

std::string CredentialError::description() const
{
    switch (kind) {
    case Kind::PlatformFailure:
        return fmt::format("Platform failure: {}", detail);
    case Kind::NoStorageAccess:
        return fmt::format("Couldn't access platform storage: {}", detail);
    case Kind::BadEncoding:
        return "Password data is not valid UTF-8";
    case Kind::Invalid:
        return fmt::format("Value of '{}' is invalid: {}", attribute, detail);
    case Kind::NoDefaultStore:
        break;
    }
    return "No default store has been set, so cannot search or create entries";
}

Result<void, CredentialError> install_credential_store()
{
    // The first caller runs the probe and concurrent callers wait for it, so the outcome is read
    // without a lock. It then stands for the life of the process: a keyring that starts answering
    // later is not noticed until a restart.
    static std::once_flag tried;
    static Result<void, CredentialError> outcome;
    std::call_once(tried, [] {
        if (auto probed = probe_secret_service(); probed.is_error())
            outcome = from_keyring(probed.release_error());
    });
    // Returned as a copy, so a caller that moves the error out leaves the stored outcome intact.
    return outcome;
}

Result<void, SecretFailure> KeychainSecretStore::set(std::string_view id, SecretKind kind, std::string_view value)
{
    auto const key = secret_entry_key(id, kind);
    if (auto entry = keychain_entry(); entry.is_error())
        return keychain_error("write", key, entry.error());
    // The third argument joins key and service name: key "k" gives "k.velmora".
    if (auto stored = keyring_store(service_name, key, fmt::format("{}.{}", key, service_name), value); stored.is_error())
        return keychain_error("write", key, from_keyring(stored.release_error()));
    return {};
}

Result<std::optional<std::string>, SecretFailure> KeychainSecretStore::get(std::string_view id, SecretKind kind)
{
    auto const key = secret_entry_key(id, kind);
    if (auto entry = keychain_entry(); entry.is_error())
        return keychain_error("read", key, entry.error());
    auto found = keyring_lookup(service_name, key);
    if (found.is_error())
        return keychain_error("read", key, from_keyring(found.release_error()));
    // A missing entry passes through as an empty optional, not a failure, and must be tested
    // before the dereference. Bytes that aren't valid UTF-8 are reported as an error instead of
    // being returned.
    if (found.value() && !is_valid_utf8(*found.value()))
        return keychain_error("read", key, CredentialError { CredentialError::Kind::BadEncoding });
    return found.release_value();
}

Result<void, SecretFailure> KeychainSecretStore::remove(std::string_view id, SecretKind kind)
{
    auto const key = secret_entry_key(id, kind);
    if (auto entry = keychain_entry(); entry.is_error())
        return keychain_error("delete", key, entry.error());
    if (auto cleared = keyring_clear(service_name, key); cleared.is_error())
        return keychain_error("delete", key, from_keyring(cleared.release_error()));
    return {};
}

}
