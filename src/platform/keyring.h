#pragma once
// The system keyring: the freedesktop.org Secret Service on the session bus, reached through libsecret.
// The only module that includes libsecret or GLib headers; it answers in the program's own types.

#include "foundation/result.h"

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

struct KeyringFailure {
    enum class Reason {
        // The bus, the service or the call failed.
        Platform,
        // The service refused: a locked keyring, a dismissed prompt, a denied call.
        Access,
        // An attribute value the service can't hold faithfully (`attribute` names it).
        InvalidAttribute,
    };
    Reason reason;
    // The system's description of the fault.
    std::string message;
    std::string attribute {};
};

// Whether the session's keyring can hold secrets without asking the user anything. It succeeds when a session
// bus is reachable, a Secret Service is already running on it, and its default collection exists and is
// unlocked. It never starts a service through D-Bus activation: a keyring started that way holds no unlocked
// collection and would answer the first store with a prompt (which, without a display, fails after libsecret
// has reported stored secrets as absent and deletes as done). Every call has a time limit, so a service that
// hangs can't hold up start-up; nothing here can raise a prompt.
Result<void, KeyringFailure> probe_secret_service();

// Items carry the attributes "service" and "username" and the given label; the value is stored as text.
// These block until the service answers.
Result<void, KeyringFailure> keyring_store(std::string_view service, std::string_view user, std::string_view label, std::string_view secret);
// None when no item matches.
Result<std::optional<std::string>, KeyringFailure> keyring_lookup(std::string_view service, std::string_view user);
// Succeeds also when no item matched.
Result<void, KeyringFailure> keyring_clear(std::string_view service, std::string_view user);

}
