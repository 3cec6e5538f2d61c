/*
 * Condenses a profile for listing: the base URL is built first, then shortened by display_uri, and
 * the summary is written as JSON. The base URL of a URI source still holds any user-info, so the
 * summary's form is the one for display.
 */
#include "profiles/connection_summary.h"

#include "profiles/display_uri.h"

#include <fmt/format.h>

namespace velmora {

std::string management_base_url(ConnectionProfile const& profile)
{
    if (auto const* uri = std::get_if<UriSource>(&profile.source)) {
        std::string_view text = uri->uri;
        while (text.ends_with('/'))
            text.remove_suffix(1);
        return std::string(text);
    }
    auto const& manual = std::get<ManualSource>(profile.source);
    return fmt::format("{}://{}:{}", profile.tls.enabled ? "https" : "http", manual.host, manual.port);
}

ConnectionSummary summarize_profile(ConnectionProfile const& profile)
{
    return ConnectionSummary {
        .id = profile.id,
        .name = profile.name,
        .color = profile.color,
        .environment = profile.environment,
        .summary = display_uri(management_base_url(profile)),
        .read_only = profile.advanced.read_only,
        .typed_confirmation = profile.advanced.typed_confirmation || profile.environment == Environment::Production,
    };
}

JsonValue write_connection_summary(ConnectionSummary const& summary)
{
    JsonObject object;
    write_str_field(object, "id", summary.id);
    write_str_field(object, "name", summary.name);
    object.set("color", summary.color ? JsonValue(*summary.color) : JsonValue(nullptr));
    write_environment_field(object, summary.environment);
    write_str_field(object, "summary", summary.summary);
    write_bool_field(object, "readOnly", summary.read_only);
    write_bool_field(object, "typedConfirmation", summary.typed_confirmation);
    return object;
}

}
