#pragma once
// secret_backend_info: tells the interface where secrets are kept, so it can warn when that is a file.

#include "app/state.h"
#include "foundation/json/value.h"

namespace velmora {

// {"backend": "keyring", "warning": null}, or "encrypted_file" with the warning text. It can't fail.
JsonValue secret_backend_info(AppState const& state);

}
