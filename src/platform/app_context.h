#pragma once
// The fixed description of the application that the shell starts from: identity, the main window's
// settings, how the embedded interface is served, and which shell commands the page may call.

#include "foundation/result.h"
#include "platform/asset_table.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct SemanticVersion {
    std::uint64_t major { 0 };
    std::uint64_t minor { 0 };
    std::uint64_t patch { 0 };
    std::string pre_release;
    std::string build;

    bool operator==(SemanticVersion const&) const = default;
};

// "MAJOR.MINOR.PATCH", optionally "-pre" and "+build"; numbers without leading zeros.
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

struct AppIdentity {
    std::string product_name;
    std::string executable_name;
    std::string identifier;
    std::string version;
    SemanticVersion parsed_version;
    std::string package_description;
};

struct RgbaColor {
    std::uint8_t red { 0 };
    std::uint8_t green { 0 };
    std::uint8_t blue { 0 };
    std::uint8_t alpha { 255 };

    bool operator==(RgbaColor const&) const = default;
};

// Sizes are logical pixels.
struct WindowSettings {
    std::string label;
    std::string title;
    bool visible_at_creation { false };
    double width { 0 };
    double height { 0 };
    double min_width { 0 };
    double min_height { 0 };
    bool resizable { true };
    bool decorations { true };
    RgbaColor background;
    // Off: the web view keeps local storage between runs in a folder below the data folder.
    bool private_browsing { false };
    bool zoom_hotkeys { false };
};

// One shell command the page may call, with the windows it may call it from.
struct AllowedShellCommand {
    std::string_view name;
    std::string_view window_pattern;
    bool local_page_only { true };
};

enum class PageOrigin {
    Local,
    Remote,
};

struct AppContext {
    AppIdentity identity;
    WindowSettings window;
    std::span<AllowedShellCommand const> allowed_shell_commands;
    std::span<std::string_view const> opener_scope;
    AssetTable assets;
};

// Assembles the context from constants; panics if the constant version text does not parse.
AppContext build_app_context(AssetTable assets);

// Where the shell's own commands are addressed: "plugin:<plugin>|<command>".
bool is_shell_command_name(std::string_view command);

// Nothing when the page may call the shell command from that window and page; else the refusal text
// "Command <name> not allowed by ACL".
std::optional<std::string> refuse_shell_command(AppContext const& context, std::string_view command,
    std::string_view window_label, PageOrigin origin);

// Wildcard match over the whole text: "*" any run of characters, "?" exactly one.
bool matches_wildcard(std::string_view pattern, std::string_view text);

// Whether the opener may hand the link to the system (mailto:, tel:, http:// and https:// only).
bool opener_allows(AppContext const& context, std::string_view url);

// Whether a URI is a page of the embedded interface: app://localhost/ and below.
bool is_app_page_uri(std::string_view uri);

struct ServedAsset {
    std::string key;
    std::string content_type;
    std::string bytes;
};

// The key that answers a request path: the path without its leading "/" (empty meaning
// "index.html"), tried as "/<path>", "/<path>.html", "/<path>/index.html" and last "/index.html".
std::optional<std::string> resolve_asset_key(AssetTable const& table, std::string_view request_path);

// The decompressed file that answers the request, decompressed anew for each request; nothing when
// no key answers or the stored data is damaged.
std::optional<ServedAsset> serve_asset(AssetTable const& table, std::string_view request_path);

// The content type that follows from a key's extension.
std::string_view content_type_for(std::string_view key);

// What the command line asks for.
struct LaunchOptions {
    // Lets a WebDriver session drive the window; never on otherwise.
    bool automation { false };
};

struct LaunchOptionsError {
    std::string message;
};

// The arguments after the program's name. Accepts "--automation" only; anything else is an error
// naming the argument.
Result<LaunchOptions, LaunchOptionsError> parse_launch_options(std::span<char const* const> arguments);

}
