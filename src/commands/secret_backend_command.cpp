/*
 * Chooses between two fixed answers by the single flag `secrets_in_file`; both carry the same two
 * keys, so "warning" is present even when it is null.
 */
#include "commands/secret_backend_command.h"

namespace velmora {

JsonValue secret_backend_info(AppState const& state)
{
    if (!state.secrets_in_file)
        return JsonValue::object({ { "backend", "keyring" }, { "warning", JsonValue() } });
    return JsonValue::object({
        { "backend", "encrypted_file" },
        { "warning", "No OS keychain was found (common on headless Linux). Secrets are encrypted at rest on disk instead, "
                     "which is less secure than a real system keychain." },
    });
}

}
