/*
 * Supplies the shell's fixed settings and the decisions that rest on them: which commands a page
 * may call, which links may be opened, which asset answers a path and what the command line means.
 * build_app_context gathers the constants into one AppContext; the command and opener checks take
 * their lists from it and compare through matches_wildcard. Serving an asset goes from
 * resolve_asset_key to the table's decompression, with the content type judged by the key that was
 * found. Failures come back as empty optionals or error values, except a malformed version
 * constant, which panics.
 */
#include "platform/app_context.h"

#include "foundation/folders.h"
#include "foundation/panic.h"

#include <array>
#include <charconv>

#include <fmt/format.h>

namespace velmora {

namespace {

// Shared by the window settings and the command list, so the window that is created carries the
// label the permissions expect.
constexpr std::string_view main_window_label = "main";

// Only the shell commands this shell implements; every other "plugin:" name is refused.
constexpr std::array allowed_commands {
    AllowedShellCommand { "plugin:dialog|message", main_window_label, true },
    AllowedShellCommand { "plugin:dialog|open", main_window_label, true },
    AllowedShellCommand { "plugin:dialog|save", main_window_label, true },
    AllowedShellCommand { "plugin:log|log", main_window_label, true },
    AllowedShellCommand { "plugin:opener|open_url", main_window_label, true },
    AllowedShellCommand { "plugin:window|is_fullscreen", main_window_label, true },
    AllowedShellCommand { "plugin:window|is_maximized", main_window_label, true },
    AllowedShellCommand { "plugin:window|show", main_window_label, true },
};

constexpr std::array<std::string_view, 4> opener_patterns { "mailto:*", "tel:*", "http://*", "https://*" };

bool is_numeric_identifier(std::string_view text)
{
    if (text.empty())
        return false;
    // "0" alone is a number, but "01" is not.
    if (text.size() > 1 && text.front() == '0')
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Checks the text behind "-" or "+" in a version: one or more non-empty parts of ASCII letters,
// digits and hyphens. "rc.1" passes; "rc..1" and "rc." fail because a part is empty.
bool is_dot_separated_identifiers(std::string_view text)
{
    if (text.empty())
        return false;
    for (;;) {
        auto const dot = text.find('.');
        auto const part = text.substr(0, dot);
        if (part.empty())
            return false;
        for (char c : part) {
            bool const allowed = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
            if (!allowed)
                return false;
        }
        if (dot == std::string_view::npos)
            return true;
        text.remove_prefix(dot + 1);
    }
}

std::optional<std::uint64_t> parse_version_number(std::string_view text)
{
    if (!is_numeric_identifier(text))
        return std::nullopt;
    std::uint64_t value = 0;
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The digits were checked already, so what remains to fail is the range: 18446744073709551616
    // is one more than 64 bits hold and is refused instead of wrapping.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The dot must stand directly before the extension, and something must precede it in size:
// "/app.mjs" ends with "js" but has "m" in front of it, so it does not count as a "js" file.
bool has_extension(std::string_view key, std::string_view extension)
{
    return key.size() > extension.size() && key.ends_with(extension) && key[key.size() - extension.size() - 1] == '.';
}

}

// Cuts the optional parts off the end first, then reads the three numbers from what is left.
// "1.2.3-rc.1+b5" gives build "b5", then pre-release "rc.1", then 1, 2 and 3.
std::optional<SemanticVersion> parse_semantic_version(std::string_view text)
{
    SemanticVersion version;
    // The build part has to go before the search for "-", since it may contain hyphens itself: in
    // "1.2.3+a-b" the hyphen belongs to the build and starts no pre-release.
    if (auto const plus = text.find('+'); plus != std::string_view::npos) {
        version.build = std::string(text.substr(plus + 1));
        if (!is_dot_separated_identifiers(version.build))
            return std::nullopt;
        text = text.substr(0, plus);
    }
    if (auto const dash = text.find('-'); dash != std::string_view::npos) {
        version.pre_release = std::string(text.substr(dash + 1));
        if (!is_dot_separated_identifiers(version.pre_release))
            return std::nullopt;
        text = text.substr(0, dash);
    }
    std::array<std::uint64_t*, 3> const numbers { &version.major, &version.minor, &version.patch };
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        auto const dot = text.find('.');
        bool const last = i + 1 == numbers.size();
        if (last != (dot == std::string_view::npos))
            return std::nullopt;
        auto const number = parse_version_number(text.substr(0, dot));
        if (!number)
            return std::nullopt;
        *numbers[i] = *number;
        text = last ? std::string_view() : text.substr(dot + 1);
    }
    return version;
}

AppContext build_app_context(AssetTable assets)
{
    AppIdentity identity {
        .product_name = "Velmora",
        .executable_name = "velmora",
        .identifier = std::string(application_identifier),
        .version = VELMORA_VERSION,
        .parsed_version = {},
        .package_description = "An open-source RabbitMQ desktop client",
    };
    auto parsed = parse_semantic_version(identity.version);
    if (!parsed)
        panic(fmt::format("the version {} is not a semantic version", identity.version));
    identity.parsed_version = std::move(*parsed);

    WindowSettings window {
        .label = std::string(main_window_label),
        .title = "Velmora",
        .visible_at_creation = false,
        .width = 1280,
        .height = 800,
        .min_width = 900,
        .min_height = 600,
        .resizable = true,
        .decorations = true,
        .background = RgbaColor { 0x1e, 0x1f, 0x22, 0xff },
        .private_browsing = false,
        .zoom_hotkeys = false,
    };
    // The two lists are handed over as views of constants with static storage, so they stay valid
    // for as long as the context is used; the assets are likewise a view of the caller's entries.
    return AppContext {
        .identity = std::move(identity),
        .window = std::move(window),
        .allowed_shell_commands = allowed_commands,
        .opener_scope = opener_patterns,
        .assets = assets,
    };
}

bool is_shell_command_name(std::string_view command)
{
    return command.starts_with("plugin:");
}

// An empty result means permission, so a caller must treat any text as a refusal. A name that is
// not listed and a listed one called from the wrong page or window get the same message.
std::optional<std::string> refuse_shell_command(AppContext const& context, std::string_view command,
    std::string_view window_label, PageOrigin origin)
{
    for (auto const& entry : context.allowed_shell_commands) {
        if (entry.name != command)
            continue;
        // Leaving the loop here, not moving on, makes the first entry with the name decide; a
        // second entry for the same command would not be consulted.
        if (entry.local_page_only && origin != PageOrigin::Local)
            break;
        if (!matches_wildcard(entry.window_pattern, window_label))
            break;
        return std::nullopt;
    }
    return fmt::format("Command {} not allowed by ACL", command);
}

bool matches_wildcard(std::string_view pattern, std::string_view text)
{
    // Iterative matching with one back-track point: linear in practice, never exponential.
    std::size_t p = 0;
    std::size_t t = 0;
    std::optional<std::size_t> star;
    std::size_t star_text = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
            continue;
        }
        if (p < pattern.size() && pattern[p] == '*') {
            // Remembers the star and first lets it cover nothing; star_text marks where the text
            // after its run begins.
            star = p++;
            star_text = t;
            continue;
        }
        if (!star)
            return false;
        // On a mismatch the latest star takes one more character and matching resumes behind it.
        // For "*ab" against "aab", the "b" fails at the second "a"; the star then covers the first
        // "a" and "ab" fits the rest.
        p = *star + 1;
        t = ++star_text;
    }
    // Once the text is used up, stars left in the pattern can stand for nothing; any other
    // leftover means no match.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool opener_allows(AppContext const& context, std::string_view url)
{
    for (auto const pattern : context.opener_scope) {
        if (matches_wildcard(pattern, url))
            return true;
    }
    return false;
}

bool is_app_page_uri(std::string_view uri)
{
    return uri == "app://localhost" || uri.starts_with("app://localhost/");
}

// Because "/index.html" is the last candidate, an unknown path such as "/settings" still gets the
// start page; nothing comes back only when the table lacks that key too.
std::optional<std::string> resolve_asset_key(AssetTable const& table, std::string_view request_path)
{
    std::string_view path = request_path;
    if (path.starts_with('/'))
        path.remove_prefix(1);
    if (path.empty())
        path = "index.html";
    std::string const base = std::string("/").append(path);
    // Keys always begin with "/", so every candidate does too.
    for (auto const& candidate : { base, base + ".html", base + "/index.html", std::string("/index.html") }) {
        if (table.find(candidate))
            return candidate;
    }
    return std::nullopt;
}

std::optional<ServedAsset> serve_asset(AssetTable const& table, std::string_view request_path)
{
    auto key = resolve_asset_key(table, request_path);
    if (!key)
        return std::nullopt;
    auto bytes = table.get(*key);
    if (!bytes)
        return std::nullopt;
    // Judged by the key found, not the path asked for: a missing "/logo.png" answered by
    // "/index.html" is served as "text/html". This must come before the key is moved into the
    // result.
    auto content_type = std::string(content_type_for(*key));
    return ServedAsset { std::move(*key), std::move(content_type), std::move(*bytes) };
}

std::string_view content_type_for(std::string_view key)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> types { {
        { "html", "text/html" },
        { "js", "text/javascript" },
        { "mjs", "text/javascript" },
        { "css", "text/css" },
        { "json", "application/json" },
        { "map", "application/json" },
        { "svg", "image/svg+xml" },
        { "png", "image/png" },
        { "jpg", "image/jpeg" },
        { "jpeg", "image/jpeg" },
        { "gif", "image/gif" },
        { "webp", "image/webp" },
        { "ico", "image/vnd.microsoft.icon" },
        { "woff2", "font/woff2" },
        { "woff", "font/woff" },
        { "wasm", "application/wasm" },
    } };
    for (auto const& [extension, type] : types) {
        if (has_extension(key, extension))
            return type;
    }
    if (has_extension(key, "txt"))
        return "text/plain";
    // Keys without a listed extension are served as plain bytes. The comparison is case-sensitive,
    // so "/LOGO.PNG" ends up here.
    return "application/octet-stream";
}

Result<LaunchOptions, LaunchOptionsError> parse_launch_options(std::span<char const* const> arguments)
{
    LaunchOptions options;
    for (auto const* argument : arguments) {
        // A null pointer is read as an empty argument, which is then reported as unknown. The
        // first unknown argument ends parsing; repeating --automation is harmless.
        std::string_view const text = argument ? argument : "";
        if (text == "--automation") {
            options.automation = true;
            continue;
        }
        return LaunchOptionsError { fmt::format("unknown argument '{}' (the only option is --automation)", text) };
    }
    return options;
}

}
