#pragma once
// Previewing and importing the entries of a connections export file as new profiles.

#include "foundation/json/value.h"
#include "profiles/connection_store.h"
#include "profiles/export_file.h"
#include "secrets/secret_store.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velmora {

// One row of the import preview.
struct ImportPreviewEntry {
    // The entry's position in "connections", from 0: what the import's selection names.
    std::size_t index { 0 };
    // Empty for an unreadable entry.
    std::string name;
    // display_uri of a URI source, "{host}:{port}" of a manual one; empty for an unreadable entry.
    std::string address;
    std::optional<std::string> warning;
    std::optional<std::string> error;
    // A saved profile has exactly this name (byte for byte).
    bool exists { false };

    bool operator==(ImportPreviewEntry const&) const = default;
};

std::vector<ImportPreviewEntry> preview_import(std::span<ImportCandidate const> candidates, std::span<ConnectionProfile const> saved);

// Keys index, name, address, warning, error, exists in this order.
JsonValue write_import_preview_entry(ImportPreviewEntry const& entry);

struct ImportSummary {
    std::size_t imported { 0 };
    // Chosen entries that could not be read from the file, or could not be saved.
    std::vector<std::string> errors;
    // "{name}: {warning}" per imported entry that the reader marked.
    std::vector<std::string> warnings;

    bool operator==(ImportSummary const&) const = default;
};

// Keys imported, errors, warnings in this order.
JsonValue write_import_summary(ImportSummary const& summary);

// Saves each chosen readable entry as a new profile, in file order, exactly as the form's save does, and logs
// each one and then the summary. `selected` holds positions in the file; none chooses every entry, and order,
// repeats and positions past the end make no difference. An entry that cannot be saved is reported in
// `errors` and the import goes on: the entries before it are saved already, so stopping would leave the user
// to import the file again and get those twice.
ImportSummary import_candidates(ConnectionStore& store, SecretStore& secrets, std::vector<ImportCandidate> candidates,
    std::optional<std::vector<std::uint64_t>> const& selected);

}
