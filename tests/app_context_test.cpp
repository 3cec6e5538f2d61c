/*
 * Pins down the desktop shell's fixed settings and the small pure rules around them: version
 * parsing, asset lookup and serving, content types, command permissions, the opener's URL scope
 * and launch options. Most tests walk a table of cases and stream the input into the failure
 * message, so a failing row can be told apart. Lookup and permission tests work on a small fake
 * asset table, while the serving test uses the embedded one because it needs data that really
 * decompresses.
 */
#include "platform/app_context.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace velmora {
namespace {

// Lookups read only the keys, so the data can be anything.
constexpr std::array<unsigned char, 1> no_data { 0 };
// Keys stand in ascending order, as they do in the embedded table; keep that order when adding
// one. The set covers each lookup rule: an exact hit, a ".html" page, a directory with its own
// index, and the entry page.
std::array<AssetEntry, 5> const fake_entries { {
    { "/assets/app-1234.js", no_data },
    { "/docs/index.html", no_data },
    { "/favicon.png", no_data },
    { "/index.html", no_data },
    { "/settings.html", no_data },
} };

// Builds the context around the fake entries, so the tests that use it do not depend on the
// content of the UI build.
AppContext test_context()
{
    return build_app_context(AssetTable(fake_entries));
}

TEST(AppContext, IdentityAndWindowSettings)
{
    auto const context = test_context();
    EXPECT_EQ(context.identity.product_name, "Velmora");
    EXPECT_EQ(context.identity.executable_name, "velmora");
    EXPECT_EQ(context.identity.identifier, "com.tarnweld.velmora");
    EXPECT_EQ(context.identity.version, "0.1.0");
    // The parsed form must agree with the version text above, so both change together.
    EXPECT_EQ(context.identity.parsed_version, (SemanticVersion { 0, 1, 0, "", "" }));
    EXPECT_EQ(context.identity.package_description, "An open-source RabbitMQ desktop client");

    auto const& window = context.window;
    EXPECT_EQ(window.label, "main");
    EXPECT_EQ(window.title, "Velmora");
    // The window starts hidden, so something has to show it later; "plugin:window|show" is among
    // the commands the page may call.
    EXPECT_FALSE(window.visible_at_creation);
    EXPECT_EQ(window.width, 1280);
    EXPECT_EQ(window.height, 800);
    EXPECT_EQ(window.min_width, 900);
    EXPECT_EQ(window.min_height, 600);
    EXPECT_TRUE(window.resizable);
    EXPECT_TRUE(window.decorations);
    EXPECT_EQ(window.background, (RgbaColor { 30, 31, 34, 255 }));
    EXPECT_FALSE(window.private_browsing);
    EXPECT_FALSE(window.zoom_hotkeys);
}

// An empty expected value means the parser must refuse the text.
struct VersionCase {
    char const* text;
    std::optional<SemanticVersion> expected;
};

TEST(AppContext, ParsesSemanticVersions)
{
    // Exactly three numbers are required, without leading zeros. A "-" opens the pre-release part
    // and a "+" the build part, and neither may be empty once its sign is there. "1.0.0-alpha+001"
    // gives "alpha" and "001": the build part is kept as text, so its leading zeros are allowed,
    // unlike those in "01.0.0".
    VersionCase const cases[] = {
        { "0.1.0", SemanticVersion { 0, 1, 0, "", "" } },
        { "10.20.30", SemanticVersion { 10, 20, 30, "", "" } },
        { "1.0.0-rc.1", SemanticVersion { 1, 0, 0, "rc.1", "" } },
        { "1.0.0+build.5", SemanticVersion { 1, 0, 0, "", "build.5" } },
        { "1.0.0-alpha+001", SemanticVersion { 1, 0, 0, "alpha", "001" } },
        { "1.0", std::nullopt },
        { "1.0.0.0", std::nullopt },
        { "01.0.0", std::nullopt },
        { "1.0.x", std::nullopt },
        { "", std::nullopt },
        { "1.0.0-", std::nullopt },
        { "1.0.0+", std::nullopt },
        { "1..0", std::nullopt },
    };
    for (auto const& test : cases)
        EXPECT_EQ(parse_semantic_version(test.text), test.expected) << test.text;
}

struct ServingCase {
    char const* path;
    std::optional<std::string> key;
};

TEST(AppContext, RequestPathsFallBackToTheEntryPage)
{
    // The path is tried as it stands, then with ".html", then with "/index.html", and last the
    // entry page answers. For "/docs" the first two attempts miss and "/docs/index.html" hits;
    // "/settings" already hits at the second. A path without its leading slash gets one before the
    // lookup.
    ServingCase const cases[] = {
        { "", "/index.html" },
        { "/", "/index.html" },
        { "/index.html", "/index.html" },
        { "/favicon.png", "/favicon.png" },
        { "/assets/app-1234.js", "/assets/app-1234.js" },
        // A script the table does not hold, after the ".html" and "/index.html" attempts.
        { "/assets/missing-5678.js", "/index.html" },
        // Keys are case-sensitive.
        { "/Index.html", "/index.html" },
        { "/FAVICON.PNG", "/index.html" },
        { "/settings", "/settings.html" },
        { "/docs", "/docs/index.html" },
        // The rule appends to the path as given: "/docs/" tries "/docs//index.html".
        { "/docs/", "/index.html" },
        { "assets/app-1234.js", "/assets/app-1234.js" },
    };
    AssetTable const table(fake_entries);
    for (auto const& test : cases)
        EXPECT_EQ(resolve_asset_key(table, test.path), test.key) << test.path;
}

TEST(AppContext, NothingAnswersWithoutAnEntryPage)
{
    // Without "/index.html" the last fallback has nothing to give, so an unknown path yields no
    // key, while an exact hit still works.
    std::array<AssetEntry, 1> const entries { { { "/favicon.png", no_data } } };
    AssetTable const table(entries);
    EXPECT_EQ(resolve_asset_key(table, "/missing.js"), std::nullopt);
    EXPECT_EQ(resolve_asset_key(table, "/favicon.png"), "/favicon.png");
}

TEST(AppContext, ServesTheEmbeddedEntryPageDecompressed)
{
    auto const table = AssetTable::embedded();
    // Each of these paths ends at the entry page, the last two because no key matches them.
    for (auto const* path : { "", "/", "/Index.html", "/assets/missing.js" }) {
        auto const asset = serve_asset(table, path);
        ASSERT_TRUE(asset.has_value()) << path;
        EXPECT_EQ(asset->key, "/index.html");
        EXPECT_EQ(asset->content_type, "text/html");
        // The doctype is 15 characters long, and finding it in plain text shows that the bytes
        // were decompressed before serving.
        EXPECT_EQ(asset->bytes.substr(0, 15), "<!doctype html>");
        EXPECT_EQ(asset->bytes, table.get("/index.html"));
    }
}

TEST(AppContext, DamagedDataIsNotServed)
{
    // The key resolves here, so the empty answer comes from data that does not decompress, not
    // from a failed lookup.
    std::array<AssetEntry, 1> const entries { { { "/index.html", no_data } } };
    EXPECT_FALSE(serve_asset(AssetTable(entries), "/").has_value());
}

TEST(AppContext, ContentTypeFollowsTheExtension)
{
    // The type depends on what follows the dot. "/html" has no dot, so it gets the generic binary
    // type although its name spells a known extension.
    std::pair<char const*, char const*> const cases[] = {
        { "/index.html", "text/html" },
        { "/assets/index-C_5X9X3D.js", "text/javascript" },
        { "/assets/worker.mjs", "text/javascript" },
        { "/assets/index-tjsx6ld4.css", "text/css" },
        { "/favicon.png", "image/png" },
        { "/logo.svg", "image/svg+xml" },
        { "/assets/inter-latin-wght-normal-Dx4kXJAl.woff2", "font/woff2" },
        { "/assets/font.woff", "font/woff" },
        { "/manifest.json", "application/json" },
        { "/robots.txt", "text/plain" },
        { "/data.bin", "application/octet-stream" },
        { "/noextension", "application/octet-stream" },
        { "/html", "application/octet-stream" },
    };
    for (auto const& [key, type] : cases)
        EXPECT_EQ(content_type_for(key), type) << key;
}

// An empty refusal means the command is allowed; otherwise it holds the exact message expected.
struct AclCase {
    char const* command;
    char const* window;
    PageOrigin origin;
    std::optional<std::string> refusal;
};

TEST(AppContext, ShellCommandsPassOnlyThroughTheTable)
{
    // Three things must hold together: the command is listed, the window label is "main" and the
    // page is local. Failing any one gives the same message, which names the command but not the
    // reason. "mainly" is refused because the whole label must match, and "Show" because case
    // counts.
    AclCase const cases[] = {
        { "plugin:window|show", "main", PageOrigin::Local, std::nullopt },
        { "plugin:window|is_maximized", "main", PageOrigin::Local, std::nullopt },
        { "plugin:window|is_fullscreen", "main", PageOrigin::Local, std::nullopt },
        { "plugin:log|log", "main", PageOrigin::Local, std::nullopt },
        { "plugin:dialog|open", "main", PageOrigin::Local, std::nullopt },
        { "plugin:dialog|save", "main", PageOrigin::Local, std::nullopt },
        { "plugin:dialog|message", "main", PageOrigin::Local, std::nullopt },
        { "plugin:opener|open_url", "main", PageOrigin::Local, std::nullopt },
        { "plugin:window|set_title", "main", PageOrigin::Local, "Command plugin:window|set_title not allowed by ACL" },
        { "plugin:window|set_size", "main", PageOrigin::Local, "Command plugin:window|set_size not allowed by ACL" },
        { "plugin:window|Show", "main", PageOrigin::Local, "Command plugin:window|Show not allowed by ACL" },
        { "plugin:window|show", "other", PageOrigin::Local, "Command plugin:window|show not allowed by ACL" },
        { "plugin:window|show", "main", PageOrigin::Remote, "Command plugin:window|show not allowed by ACL" },
        { "plugin:log|log", "mainly", PageOrigin::Local, "Command plugin:log|log not allowed by ACL" },
    };
    auto const context = test_context();
    for (auto const& test : cases)
        EXPECT_EQ(refuse_shell_command(context, test.command, test.window, test.origin), test.refusal) << test.command << " " << test.window;
}

TEST(AppContext, OnlyPluginNamesAreShellCommands)
{
    // Only the case-sensitive "plugin:" prefix decides, so "plugin:anything" counts as a shell
    // command. Whether it may run is a separate question, answered by refuse_shell_command.
    EXPECT_TRUE(is_shell_command_name("plugin:window|show"));
    EXPECT_TRUE(is_shell_command_name("plugin:anything"));
    EXPECT_FALSE(is_shell_command_name("list_connection_profiles"));
    EXPECT_FALSE(is_shell_command_name("remember_window_size"));
    EXPECT_FALSE(is_shell_command_name("Plugin:window|show"));
}

TEST(AppContext, OpenerScope)
{
    // URLs are compared as written, with no trimming or change of case, so a leading space or
    // "HTTPS" is refused. "https:example.com" fails because the two slashes are missing.
    std::pair<char const*, bool> const cases[] = {
        { "https://www.rabbitmq.com/docs", true },
        { "http://localhost:15672/", true },
        { "mailto:ops@example.com", true },
        { "tel:+4930123456", true },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "ftp://example.com/", false },
        { "app://localhost/", false },
        { "https:example.com", false },
        { "HTTPS://example.com", false },
        { "", false },
        { " https://example.com", false },
    };
    auto const context = test_context();
    for (auto const& [url, allowed] : cases)
        EXPECT_EQ(opener_allows(context, url), allowed) << url;
}

TEST(AppContext, WildcardPatterns)
{
    // A "*" stands for any run of characters, even an empty one, a "?" for exactly one, and the
    // pattern must cover the whole text. In "aXbYc" the two stars of "a*b*c" take "X" and "Y". The
    // last row has many stars and no "b" to find, so a matcher that tried every way to split the
    // run would take far too long.
    std::tuple<char const*, char const*, bool> const cases[] = {
        { "main", "main", true },
        { "main", "main2", false },
        { "main", "", false },
        { "*", "", true },
        { "*", "anything", true },
        { "ma?n", "main", true },
        { "ma?n", "man", false },
        { "http://*", "http://", true },
        { "a*b*c", "aXbYc", true },
        { "a*b*c", "aXbY", false },
        { "*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false },
    };
    for (auto const& [pattern, text, matches] : cases)
        EXPECT_EQ(matches_wildcard(pattern, text), matches) << pattern << " " << text;
}

TEST(AppContext, AppPagesAreThoseOfTheLocalOrigin)
{
    std::pair<char const*, bool> const cases[] = {
        { "app://localhost/", true },
        { "app://localhost", true },
        { "app://localhost/assets/x.js", true },
        { "app://localhost.evil.com/", false },
        { "app://localhost:8080/", false },
        { "app://other/", false },
        { "https://localhost/", false },
        { "about:blank", false },
    };
    for (auto const& [uri, local] : cases)
        EXPECT_EQ(is_app_page_uri(uri), local) << uri;
}

// An empty automation value means parsing must fail with the given message; the message is not
// compared when parsing succeeds.
struct LaunchCase {
    std::vector<char const*> arguments;
    std::optional<bool> automation;
    char const* message;
};

TEST(AppContext, CommandLine)
{
    // Repeating the option is harmless, but it takes no value: "--automation=1" is refused as a
    // whole, and the message quotes the argument that was not understood.
    LaunchCase const cases[] = {
        { {}, false, "" },
        { { "--automation" }, true, "" },
        { { "--automation", "--automation" }, true, "" },
        { { "--verbose" }, std::nullopt, "unknown argument '--verbose' (the only option is --automation)" },
        { { "--automation", "extra" }, std::nullopt, "unknown argument 'extra' (the only option is --automation)" },
        { { "--automation=1" }, std::nullopt, "unknown argument '--automation=1' (the only option is --automation)" },
    };
    for (auto const& test : cases) {
        auto const options = parse_launch_options(test.arguments);
        // Must be an ASSERT: it ends the test on a mismatch, so the dereference of the expected
        // value below is never reached while that value is empty.
        ASSERT_EQ(!options.is_error(), test.automation.has_value()) << test.message;
        if (options.is_error())
            EXPECT_EQ(options.error().message, test.message);
        else
            EXPECT_EQ(options.value().automation, *test.automation);
    }
}

}
}
