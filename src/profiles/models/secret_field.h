#pragma once
// Reading a secret the user typed (a password, passphrase or client secret) without ever quoting it in a message.

#include "foundation/json/reader.h"

#include <optional>
#include <string>

namespace velmora {

// An optional string like any other, except that a refusal names only the kind of value found
// ("invalid type: integer, expected a string"): reader messages reach the page and the log, and a
// mistyped secret must not travel with them.
JsonResult<std::optional<std::string>> read_optional_secret(JsonReader& reader);

// The error with the user-info of every URL it quotes masked ("{}://***@{}"), its position kept: a management
// URL with its password, sent where a record belongs, would otherwise come back in the message. Within the
// quoted value a URL runs to the value's end, so a blank or a quotation mark in the password hides nothing.
JsonError without_url_credentials(JsonError const& error);

}
