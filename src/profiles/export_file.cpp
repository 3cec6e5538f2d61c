#include "profiles/export_file.h"

#include "foundation/file_io.h"
#include "foundation/json/writer.h"
#include "profiles/models/secret_field.h"

#include <array>
#include <fmt/format.h>

namespace velmora {

namespace {

constexpr std::string_view file_type = "Velmora Connections";

Result<std::optional<std::string>> read_secret(SecretStore& secrets, std::string_view id, SecretKind kind)
{
    auto secret = secrets.get(id, kind);
    if (secret.is_error())
        return AppError::secret(secret.release_error().text);
    return secret.release_value();
}

Result<ExportedSecrets> read_exported_secrets(SecretStore& secrets, ConnectionProfile const& profile)
{
    ExportedSecrets exported;
    if (profile.oauth2.has_secret)
        exported.oauth2_client_secret = TRY(read_secret(secrets, profile.id, SecretKind::OAuth2ClientSecret));
    if (profile.has_password)
        exported.password = TRY(read_secret(secrets, profile.id, SecretKind::Password));
    // Asked for every profile, with or without a tunnel: they stay stored after a tunnel is removed.
    exported.ssh_password = TRY(read_secret(secrets, profile.id, SecretKind::SshPassword));
    exported.ssh_key_passphrase = TRY(read_secret(secrets, profile.id, SecretKind::SshKeyPassphrase));
    return exported;
}

void copy_member(JsonObject& entry, JsonObject const& profile, std::string_view key)
{
    entry.set(std::string(key), *profile.find(key));
}

void write_secret_member(JsonObject& entry, std::string_view key, std::optional<std::string> const& secret)
{
    if (secret)
        entry.set(std::string(key), *secret);
}

// The top level of the document once its "type" is known to be right; "connections" is taken as plain
// values so that every entry can be read, and fail, on its own.
JsonResult<JsonArray> read_export_document(JsonValue const& document)
{
    static constexpr std::array fields { required_field("type"), required_field("version"), required_field("connections") };
    auto reader = JsonReader::from_value(document);
    JsonArray connections;
    TRY(reader.read_struct("struct ExportFile", fields, [&](std::size_t field) -> JsonResult<void> {
        switch (field) {
        case 0:
            TRY(reader.read_string());
            break;
        case 1:
            // Any u32 will do: the version is not compared with anything.
            TRY(reader.read_u32());
            break;
        default:
            connections.clear();
            TRY(reader.read_array([&]() -> JsonResult<void> {
                connections.push_back(TRY(reader.read_value()));
                return {};
            }));
        }
        return {};
    }));
    return connections;
}

// A reader message may quote a value from the file, such as a management URL with its password put where
// an object belongs; the message goes to the page and the log, the password does not.
std::string reader_message(JsonError const& error)
{
    return without_url_credentials(error).to_string();
}

AppError not_recognized(JsonError const& error)
{
    return AppError::invalid_input(fmt::format("not a recognized connections file: {}", reader_message(error)));
}

bool has_export_type(JsonValue const& document)
{
    if (!document.is_object())
        return false;
    auto const* type = document.as_object().find("type");
    return type && type->is_string() && type->as_string() == file_type;
}

}

JsonValue write_file_entry(ConnectionProfile const& profile, ExportedSecrets const& secrets)
{
    // The nested records take exactly the form they have in connections.json.
    auto const stored = write_connection_profile(profile);
    auto const& full = stored.as_object();
    JsonObject entry;
    copy_member(entry, full, "name");
    copy_member(entry, full, "color");
    copy_member(entry, full, "environment");
    copy_member(entry, full, "source");
    copy_member(entry, full, "auth");
    copy_member(entry, full, "oauth2");
    // The secret does not travel with the flag: an import sets it again when the file carries the secret.
    write_bool_field(entry.find("oauth2")->as_object(), "hasSecret", false);
    write_secret_member(entry, "oauth2ClientSecret", secrets.oauth2_client_secret);
    copy_member(entry, full, "username");
    write_secret_member(entry, "password", secrets.password);
    copy_member(entry, full, "tls");
    copy_member(entry, full, "amqp");
    copy_member(entry, full, "sshTunnel");
    write_secret_member(entry, "sshPassword", secrets.ssh_password);
    write_secret_member(entry, "sshKeyPassphrase", secrets.ssh_key_passphrase);
    copy_member(entry, full, "advanced");
    return entry;
}

std::string export_file_text(JsonArray entries)
{
    return write_json(JsonValue::object({
                          { "type", file_type },
                          { "version", 1 },
                          { "connections", std::move(entries) },
                      }),
        JsonLayout::Pretty);
}

Result<std::size_t> build_export_file(std::span<ConnectionProfile const> profiles, bool include_secrets, SecretStore& secrets,
    std::filesystem::path const& destination)
{
    JsonArray entries;
    entries.reserve(profiles.size());
    for (auto const& profile : profiles) {
        ExportedSecrets exported;
        if (include_secrets)
            exported = TRY(read_exported_secrets(secrets, profile));
        entries.push_back(write_file_entry(profile, exported));
    }
    auto const text = export_file_text(std::move(entries));
    if (include_secrets)
        TRY(replace_file_atomically(destination, text));
    else
        TRY(write_file_in_place(destination, text));
    return profiles.size();
}

JsonResult<ConnectionProfileInput> read_file_entry(JsonReader& reader)
{
    // After `source` everything has a default, so the positional form may stop after its fourth value.
    static constexpr std::array fields {
        required_field("name"),
        optional_field("color"),
        defaulted_field("environment"),
        required_field("source"),
        defaulted_field("auth"),
        defaulted_field("oauth2"),
        defaulted_field("oauth2ClientSecret"),
        defaulted_field("username"),
        defaulted_field("password"),
        defaulted_field("tls"),
        defaulted_field("amqp"),
        defaulted_field("sshTunnel"),
        defaulted_field("sshPassword"),
        defaulted_field("sshKeyPassphrase"),
        defaulted_field("advanced"),
    };
    // The input's members without `id`, in the same order.
    static_assert(fields.size() + 1 == input_member_count);
    ConnectionProfileInput input;
    TRY(reader.read_struct("struct FileEntry", fields,
        [&](std::size_t field) { return read_input_member(reader, input, static_cast<InputMember>(field + 1)); }));
    return input;
}

std::string file_entry_label(JsonValue const& element, std::size_t index)
{
    if (element.is_object()) {
        if (auto const* name = element.as_object().find("name"); name && name->is_string())
            return name->as_string();
    }
    return fmt::format("Imported connection {}", index + 1);
}

Result<std::vector<ImportCandidate>> read_export_file(std::string_view text)
{
    auto document = parse_json(text);
    if (document.is_error())
        return not_recognized(document.error());
    if (!has_export_type(document.value()))
        return AppError::invalid_input("Unrecognized file (expected a Velmora connections export)");
    auto connections = read_export_document(document.value());
    if (connections.is_error())
        return not_recognized(connections.error());

    std::vector<ImportCandidate> candidates;
    candidates.reserve(connections.value().size());
    for (std::size_t index = 0; index < connections.value().size(); ++index) {
        auto const& element = connections.value()[index];
        auto reader = JsonReader::from_value(element);
        auto entry = read_file_entry(reader);
        if (entry.is_error())
            candidates.push_back(UnreadableEntry { fmt::format("\"{}\" can't be read: {}", file_entry_label(element, index), reader_message(entry.error())) });
        else
            candidates.push_back(ReadableEntry { entry.release_value(), std::nullopt });
    }
    return candidates;
}

}
