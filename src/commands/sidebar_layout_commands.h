#pragma once
// Opaque storage of one JSON document for the interface's sidebar in "sidebar_layout.json".

#include "app/state.h"
#include "foundation/json/value.h"
#include "foundation/result.h"

namespace velmora {

// The stored document; null when there is none or it is not JSON. Bytes that are not UTF-8 are an Io error.
Result<JsonValue> get_sidebar_layout(SidebarLayoutStore const& store);

// Replaces the document whole with `layout`, pretty-printed. Failures are Io errors and are logged.
Result<void> save_sidebar_layout(SidebarLayoutStore const& store, JsonValue const& layout);

}
