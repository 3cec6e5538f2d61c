/*
 * Turns the candidates read from an export file into preview rows or into newly saved profiles,
 * and both results into JSON values. A preview only compares and copies and has no access to the
 * store, while an import passes each chosen entry through save_new_profile, which prepares it and
 * then upserts it. Both walk the candidates by position, which ties a row's index to the positions
 * an import is given. During an import, the failure of a single entry becomes text in the summary
 * and the loop carries on.
 */
#include "profiles/import.h"

#include "foundation/logging.h"
#include "foundation/url_credentials.h"
#include "profiles/display_uri.h"
#include "profiles/prepare_profile.h"

#include <fmt/format.h>
#include <set>
#include <string_view>

namespace velmora {

namespace {

// A URI goes through display_uri instead of being shown as stored. A manual source is put together
// here: host "broker" and port 5672 give "broker:5672".
std::string entry_address(ConnectionSource const& source)
{
    if (auto const* uri = std::get_if<UriSource>(&source))
        return display_uri(uri->uri);
    auto const& manual = std::get<ManualSource>(source);
    return fmt::format("{}:{}", manual.host, manual.port);
}

JsonValue optional_text(std::optional<std::string> const& text)
{
    // Absent text becomes null, so the key stays in the row; text that is present but empty stays
    // a string.
    return text ? JsonValue(*text) : JsonValue(nullptr);
}

char const* yes_no(bool value)
{
    return value ? "yes" : "no";
}

// Takes the entry's input by reference and moves it on once: GCC 12 at -O3 reads a by-value copy whose id was
// just reset as "maybe uninitialized".
Result<ConnectionProfile> save_new_profile(ConnectionStore& store, SecretStore& secrets, ConnectionProfileInput& input)
{
    // An entry always becomes a new profile, whatever id it might carry.
    input.id.reset();
    // A failed preparation returns here, before the store is asked to upsert. The input is handed
    // over by move, so the caller can't rely on its fields afterwards.
    auto profile = TRY(prepare_profile(store, secrets, std::move(input)));
    return store.upsert_profile(std::move(profile));
}

}

std::vector<ImportPreviewEntry> preview_import(std::span<ImportCandidate const> candidates, std::span<ConnectionProfile const> saved)
{
    // Holds views into the names of `saved`, not copies, so it must not outlive them. Only saved
    // names go in: two entries of the file that share a name don't mark each other as existing.
    std::set<std::string_view> saved_names;
    for (auto const& profile : saved)
        saved_names.insert(profile.name);

    std::vector<ImportPreviewEntry> rows;
    rows.reserve(candidates.size());
    for (std::size_t index = 0; index < candidates.size(); ++index) {
        ImportPreviewEntry row;
        // Set for unreadable entries too, since they keep their place: if the second of three
        // can't be read, the third still has index 2.
        row.index = index;
        if (auto const* entry = std::get_if<ReadableEntry>(&candidates[index])) {
            row.name = entry->input.name;
            row.address = entry_address(entry->input.source);
            row.warning = entry->warning;
            row.exists = saved_names.contains(entry->input.name);
        } else {
            row.error = std::get<UnreadableEntry>(candidates[index]).error;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

JsonValue write_import_preview_entry(ImportPreviewEntry const& entry)
{
    return JsonValue::object({
        { "index", static_cast<std::uint64_t>(entry.index) },
        { "name", entry.name },
        { "address", entry.address },
        { "warning", optional_text(entry.warning) },
        { "error", optional_text(entry.error) },
        { "exists", entry.exists },
    });
}

JsonValue write_import_summary(ImportSummary const& summary)
{
    JsonArray errors(summary.errors.begin(), summary.errors.end());
    JsonArray warnings(summary.warnings.begin(), summary.warnings.end());
    return JsonValue::object({
        { "imported", static_cast<std::uint64_t>(summary.imported) },
        { "errors", std::move(errors) },
        { "warnings", std::move(warnings) },
    });
}

ImportSummary import_candidates(ConnectionStore& store, SecretStore& secrets, std::vector<ImportCandidate> candidates,
    std::optional<std::vector<std::uint64_t>> const& selected)
{
    // The set makes order and repeats irrelevant. With three candidates, {2, 0, 2, 9} becomes {0,
    // 2, 9}: entries 0 and 2 are imported in that order and 9 is never asked for. A selection that
    // is present but empty chooses nothing.
    std::set<std::uint64_t> const chosen = selected ? std::set<std::uint64_t>(selected->begin(), selected->end()) : std::set<std::uint64_t> {};
    auto const is_chosen = [&](std::size_t index) { return !selected || chosen.contains(index); };

    ImportSummary summary;
    for (std::size_t index = 0; index < candidates.size(); ++index) {
        if (!is_chosen(index))
            continue;
        if (auto* unreadable = std::get_if<UnreadableEntry>(&candidates[index])) {
            summary.errors.push_back(std::move(unreadable->error));
            continue;
        }
        auto& entry = std::get<ReadableEntry>(candidates[index]);
        // Copied before the save moves the input away, because the message for a failed save still
        // needs it.
        auto const name = entry.input.name;
        if (entry.warning)
            summary.warnings.push_back(fmt::format("{}: {}", name, *entry.warning));
        auto saved = save_new_profile(store, secrets, entry.input);
        if (saved.is_error()) {
            // Masked before it enters the summary, because write_import_summary passes the text on
            // unchanged.
            summary.errors.push_back(fmt::format("\"{}\" can't be saved: {}", name, mask_url_credentials(saved.error().display())));
            continue;
        }
        auto const& profile = saved.value();
        ++summary.imported;
        // Logs whether a user and a password are set, not their values.
        log_info(log_target::commands, "imported connection \"{}\" ({}) at {}; user set: {}, password saved: {}", profile.name, profile.id,
            describe_connection(profile), yes_no(profile.username.has_value()), yes_no(profile.has_password));
    }

    log_info(log_target::commands, "imported {} connections, {} skipped with errors, {} with warnings", summary.imported,
        summary.errors.size(), summary.warnings.size());
    // The texts are masked where they are made; a warning comes from elsewhere and is masked here.
    for (auto const& error : summary.errors)
        log_warn(log_target::commands, "import error: {}", mask_url_credentials(error));
    for (auto const& warning : summary.warnings)
        log_warn(log_target::commands, "import warning: {}", mask_url_credentials(warning));
    return summary;
}

}
