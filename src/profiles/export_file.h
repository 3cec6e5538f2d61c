#pragma once
// The connections export file ("Velmora Connections"): writing it from the saved profiles and reading it back entry by entry.

#include "foundation/json/reader.h"
#include "foundation/json/value.h"
#include "foundation/result.h"
#include "profiles/models/connection_profile.h"
#include "profiles/models/connection_profile_input.h"
#include "secrets/secret_store.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmora {

// The secrets one entry carries in a file written with secrets; a missing one leaves its key out.
struct ExportedSecrets {
    std::optional<std::string> oauth2_client_secret;
    std::optional<std::string> password;
    std::optional<std::string> ssh_password;
    std::optional<std::string> ssh_key_passphrase;
};

// One profile as a FileEntry: the profile's settings in the fixed key order without id, hasPassword and
// the timestamps, "hasSecret" always false, and the secret keys only where a secret is given.
JsonValue write_file_entry(ConnectionProfile const& profile, ExportedSecrets const& secrets);

// The whole document, pretty as connections.json: "type", "version" 1, "connections".
std::string export_file_text(JsonArray entries);

// Writes every profile to `destination` and answers how many. With `include_secrets` the secrets are read
// first, profile by profile (the OAuth 2 client secret only when the profile has one, the password only when
// it has one, both SSH secrets always); the first failing read ends the export before any file is touched.
// A file holding secrets is written readable by its owner only, through a temporary file and a rename, so it
// is never readable by others, not even for a moment, and a failed write leaves the earlier file whole. A
// file without secrets is created or truncated in place like any file the user chose.
Result<std::size_t> build_export_file(std::span<ConnectionProfile const> profiles, bool include_secrets, SecretStore& secrets,
    std::filesystem::path const& destination);

// An entry that reads: a profile input without id. The warning slot is there for the preview and the import;
// this reader never fills it.
struct ReadableEntry {
    ConnectionProfileInput input;
    std::optional<std::string> warning;
};

// An entry that does not read: "\"{}\" can't be read: {}" with its label and the reader's message.
struct UnreadableEntry {
    std::string error;
};

using ImportCandidate = std::variant<ReadableEntry, UnreadableEntry>;

// One element of "connections" ("struct FileEntry"): the input record's fields without `id`, by the same
// rules; an `id` key is skipped like any unknown key. Secrets are never quoted in a message.
JsonResult<ConnectionProfileInput> read_file_entry(JsonReader& reader);

// The name an entry goes by in messages: its "name" when that is a string, else "Imported connection {}"
// with its position counted from 1.
std::string file_entry_label(JsonValue const& element, std::size_t index);

// One candidate per element of "connections", in order. Only the file as a whole can fail, with InvalidInput:
// "not a recognized connections file: {}" for text that is not JSON or a document of the wrong shape, and
// "Unrecognized file (expected a Velmora connections export)" for a missing or different "type". Each element
// is read on its own, so one bad entry never spoils the others. A URL quoted in a message loses its user-info
// ("{}://***@{}"). Touches no file and keeps no state.
Result<std::vector<ImportCandidate>> read_export_file(std::string_view text);

}
