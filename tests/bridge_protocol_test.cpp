#include "platform/bridge_protocol.h"

#include "foundation/json/reader.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(BridgeProtocol, CommandNamesComeFromThePath)
{
    std::pair<char const*, std::optional<std::string>> const cases[] = {
        { "/__ipc/list_connection_profiles", "list_connection_profiles" },
        { "/__ipc/plugin%3Awindow%7Cshow", "plugin:window|show" },
        { "/__ipc/plugin:window|show", "plugin:window|show" },
        { "/__ipc/a%2fb", "a/b" },
        { "/__ipc/", std::nullopt },
        { "/__ipc", std::nullopt },
        { "/__ipc/%", std::nullopt },
        { "/__ipc/%4", std::nullopt },
        { "/__ipc/%zz", std::nullopt },
        { "/index.html", std::nullopt },
        { "/assets/__ipc/x", std::nullopt },
        { "", std::nullopt },
    };
    for (auto const& [path, command] : cases)
        EXPECT_EQ(bridge_command_from_path(path), command) << path;
}

TEST(BridgeProtocol, ArgumentsAreOneObject)
{
    struct Case {
        char const* body;
        std::optional<JsonValue> arguments;
        char const* error;
    };
    Case const cases[] = {
        { "", JsonValue(JsonObject()), "" },
        { "{}", JsonValue(JsonObject()), "" },
        { R"({"label":"main"})", JsonValue::object({ { "label", "main" } }), "" },
        { " { \"n\" : 1 } ", JsonValue::object({ { "n", 1 } }), "" },
        { "[1]", std::nullopt, "invalid arguments for command show: expected a JSON object" },
        { "null", std::nullopt, "invalid arguments for command show: expected a JSON object" },
        { "\"text\"", std::nullopt, "invalid arguments for command show: expected a JSON object" },
        { "{bad", std::nullopt, "invalid arguments for command show: key must be a string at line 1 column 2" },
        { "{} {}", std::nullopt, "invalid arguments for command show: trailing characters at line 1 column 4" },
    };
    for (auto const& test : cases) {
        auto const parsed = parse_bridge_arguments("show", test.body);
        ASSERT_EQ(parsed.is_error(), !test.arguments.has_value()) << test.body;
        if (parsed.is_error())
            EXPECT_EQ(parsed.error(), test.error) << test.body;
        else
            EXPECT_EQ(parsed.value(), *test.arguments) << test.body;
    }
}

TEST(BridgeProtocol, Answers)
{
    EXPECT_EQ(answer_with_result(JsonValue::object({ { "a", 1 } })), (BridgeAnswer { 200, "application/json", R"({"a":1})" }));
    EXPECT_EQ(answer_with_result(JsonValue()), (BridgeAnswer { 200, "application/json", "null" }));
    EXPECT_EQ(answer_with_bytes(std::string("\0\xff", 2)), (BridgeAnswer { 200, "application/octet-stream", std::string("\0\xff", 2) }));
    EXPECT_EQ(answer_with_bytes(""), (BridgeAnswer { 200, "application/octet-stream", "" }));
    EXPECT_EQ(answer_with_error(JsonValue("not found: x")), (BridgeAnswer { 400, "application/json", R"("not found: x")" }));
}

TEST(BridgeProtocol, EventScriptCarriesNameAndPayloadAsJson)
{
    auto const payload = JsonValue::object({ { "executionId", "e\"1</script>" }, { "done", 3 }, { "total", 10 } });
    EXPECT_EQ(event_dispatch_script("transfer-progress", payload),
        R"(window.__velmora__ && window.__velmora__.dispatch("transfer-progress", {"executionId":"e\"1</script>","done":3,"total":10});)");
    EXPECT_EQ(event_dispatch_script("a\"b", JsonValue()), R"(window.__velmora__ && window.__velmora__.dispatch("a\"b", null);)");
}

TEST(BridgeProtocol, PageScriptUsesTheBridgePrefix)
{
    auto const script = bridge_page_script();
    EXPECT_NE(script.find("app://localhost/__ipc/"), std::string_view::npos);
    EXPECT_NE(script.find("__velmora__"), std::string_view::npos);
}

}
}
