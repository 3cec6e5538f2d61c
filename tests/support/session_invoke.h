#pragma once
// A fixture for the broker-session commands through velmora-invoke: one child process with its own folders,
// profiles saved through the real commands, the answers taken apart and the log read back.

#include "foundation/encoding/base64.h"
#include "foundation/json/reader.h"
#include "foundation/json/writer.h"
#include "support/broker_peer.h"
#include "support/files.h"
#include "support/invoke_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmora::test_support {

inline JsonValue const& member(JsonValue const& object, std::string_view key)
{
    static JsonValue const missing;
    auto const* found = object.is_object() ? object.as_object().find(key) : nullptr;
    return found ? *found : missing;
}

// The keys of an object in their order.
inline std::vector<std::string> keys_of(JsonValue const& object)
{
    std::vector<std::string> keys;
    if (object.is_object()) {
        for (auto const& [key, value] : object.as_object())
            keys.push_back(key);
    }
    return keys;
}

inline JsonObject with(JsonObject object, std::initializer_list<std::pair<std::string, JsonValue>> members)
{
    for (auto const& [key, value] : members)
        object.set(key, value);
    return object;
}

class SessionInvokeTest : public testing::Test {
protected:
    std::filesystem::path data() const { return m_data.path() / "com.tarnweld.velmora"; }
    std::filesystem::path logs() const { return m_state.path() / "com.tarnweld.velmora" / "logs"; }
    std::filesystem::path outside(std::string_view name) const { return m_outside.path() / name; }

    InvokeSession& invoke()
    {
        if (!m_invoke)
            m_invoke = std::make_unique<InvokeSession>(m_data.path(), m_state.path());
        return *m_invoke;
    }

    JsonValue call(std::string_view command, JsonObject arguments = {}) { return invoke().call(command, JsonValue(std::move(arguments))); }

    // The answer's result; a failed call fails the test.
    static JsonValue ok(JsonValue const& answer)
    {
        auto const* result = answer.is_object() ? answer.as_object().find("ok") : nullptr;
        EXPECT_NE(result, nullptr) << write_json(answer);
        return result ? *result : JsonValue();
    }

    // The raw bytes of an answer given as bytes (mgmt); anything else fails the test.
    static std::string bytes(JsonValue const& answer)
    {
        auto const& encoded = member(answer, "bytes");
        EXPECT_TRUE(encoded.is_string()) << write_json(answer);
        if (!encoded.is_string())
            return {};
        auto decoded = base64_decode(encoded.as_string());
        EXPECT_FALSE(decoded.is_error());
        return decoded.is_error() ? std::string() : decoded.release_value();
    }

    // The answer's error text; a successful call fails the test.
    static std::string error(JsonValue const& answer)
    {
        auto const& text = member(answer, "error");
        EXPECT_TRUE(text.is_string()) << write_json(answer);
        return text.is_string() ? text.as_string() : "";
    }

    // Saves the profile input and answers its id.
    std::string save(JsonObject input)
    {
        auto const summary = ok(call("save_connection_profile", with({}, { { "input", JsonValue(std::move(input)) } })));
        auto const& id = member(summary, "id");
        return id.is_string() ? id.as_string() : "";
    }

    JsonValue connect(std::string_view id) { return call("connect", with({}, { { "id", id } })); }

    // Connects and answers the session id; a failure fails the test.
    std::string connected(std::string_view id)
    {
        auto const result = ok(connect(id));
        auto const& session = member(result, "sessionId");
        return session.is_string() ? session.as_string() : "";
    }

    JsonValue mgmt(std::string_view session, std::string_view method, std::string_view path, std::optional<JsonValue> body = std::nullopt)
    {
        JsonObject arguments = with({}, { { "sessionId", session }, { "methodName", method }, { "path", path } });
        if (body)
            arguments.set("body", *body);
        return call("mgmt", std::move(arguments));
    }

    // The log without time stamps ("WARN  [commands] ..."), once the process has ended.
    std::vector<std::string> log_lines()
    {
        invoke().finish();
        std::vector<std::string> lines;
        for (auto const& line : lines_of(read_file(logs() / "velmora.log")))
            lines.push_back(without_time_stamp(line).substr(1));
        return lines;
    }

    static bool contains(std::vector<std::string> const& lines, std::string_view line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // The lines that start with `prefix`.
    static std::vector<std::string> starting_with(std::vector<std::string> const& lines, std::string_view prefix)
    {
        std::vector<std::string> found;
        for (auto const& line : lines) {
            if (line.starts_with(prefix))
                found.push_back(line);
        }
        return found;
    }

    // The Warn and Error lines of the commands, without the start-up's own (its secret store choice).
    static std::vector<std::string> problems(std::vector<std::string> const& lines)
    {
        std::vector<std::string> found;
        for (auto const& line : lines) {
            if ((line.starts_with("WARN") || line.starts_with("ERROR")) && line.find(" [state] ") == std::string::npos)
                found.push_back(line);
        }
        return found;
    }

    TempFolder m_data;
    TempFolder m_state;
    TempFolder m_outside;
    std::unique_ptr<InvokeSession> m_invoke;
};

// The same, for tests that need the broker: skipped (or failed, when peers are required) without one.
class BrokerInvokeTest : public SessionInvokeTest {
protected:
    void SetUp() override
    {
        REQUIRE_BROKER_PEER(peer);
        m_peer = &peer;
    }

    BrokerPeer const& peer() const { return *m_peer; }

    // A profile for the plain management listener, logging in as the administrator with a typed password.
    JsonObject admin_input(std::string_view name) const
    {
        return with({}, {
            { "name", name },
            { "source", JsonValue::object({ { "kind", "manual" }, { "host", peer().host }, { "port", peer().http_port } }) },
            { "username", peer().admin_user },
            { "password", peer().admin_password },
            { "amqp", JsonValue::object({ { "enabled", true }, { "port", peer().amqp_port } }) },
        });
    }

    BrokerPeer const* m_peer { nullptr };
};

}
