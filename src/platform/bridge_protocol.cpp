/*
 * Translates between the page's calls and the shell's values. The page script posts a command's
 * arguments to a path under the bridge prefix; bridge_command_from_path recovers the name,
 * parse_bridge_arguments the object, and one of the answer functions wraps the outcome in a status
 * and content type that the script's invoke understands. Events travel the other way, as a line of
 * script that calls dispatch in the page.
 */
#include "platform/bridge_protocol.h"

#include "foundation/encoding/hex.h"
#include "foundation/json/reader.h"
#include "foundation/json/writer.h"

#include <fmt/format.h>

namespace velmora {

namespace {

// Undoes the page's encodeURIComponent: "plugin%3Adialog%7Cmessage" becomes
// "plugin:dialog|message", where %7C is 7 * 16 + 12 = 124. The result is raw bytes and is not
// checked for valid UTF-8.
std::optional<std::string> percent_decode(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded.push_back(text[i]);
            continue;
        }
        // Both digits must exist: in "a%4" the sign is at index 1 and 1 + 2 reaches the size of 3,
        // so decoding fails.
        if (i + 2 >= text.size())
            return std::nullopt;
        auto const high = hex_digit_value(static_cast<unsigned char>(text[i + 1]));
        auto const low = hex_digit_value(static_cast<unsigned char>(text[i + 2]));
        if (!high || !low)
            return std::nullopt;
        decoded.push_back(static_cast<char>(*high * 16 + *low));
        // Skips the two digits; the loop's own increment passes the percent sign.
        i += 2;
    }
    return decoded;
}

// Running it twice keeps the first object and its listeners. The endpoint has to agree with
// bridge_path_prefix. invoke returns an ArrayBuffer for octet-stream answers and parsed JSON
// otherwise, and throws the parsed value when the status is not a success. dispatch walks a copy
// of the listeners, so handlers may add or remove some, and rethrows a handler's error from a
// timer so that the remaining handlers still run.
constexpr std::string_view page_script = R"js((() => {
  if (window.__velmora__) return;
  const endpoint = "app://localhost/__ipc/";
  const listeners = new Map();
  let nextId = 1;
  async function invoke(command, args) {
    let response;
    try {
      response = await fetch(endpoint + encodeURIComponent(command), {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify(args === undefined || args === null ? {} : args),
      });
    } catch (error) {
      throw `the shell did not answer ${command}: ${error && error.message ? error.message : error}`;
    }
    const type = response.headers.get("Content-Type") || "";
    if (response.ok && type.startsWith("application/octet-stream")) return await response.arrayBuffer();
    const text = await response.text();
    let value = null;
    try {
      value = text === "" ? null : JSON.parse(text);
    } catch {
      value = text;
    }
    if (!response.ok) throw value;
    return value;
  }
  function listen(event, handler) {
    const id = nextId++;
    listeners.set(id, { event, handler });
    return () => { listeners.delete(id); };
  }
  function dispatch(event, payload) {
    for (const [id, listener] of Array.from(listeners)) {
      if (listener.event !== event) continue;
      try {
        listener.handler({ event, id, payload });
      } catch (error) {
        setTimeout(() => { throw error; });
      }
    }
  }
  Object.defineProperty(window, "__velmora__", {
    value: Object.freeze({ invoke, listen, dispatch }),
    enumerable: false, configurable: false, writable: false,
  });
})();
)js";

}

bool is_bridge_path(std::string_view path)
{
    return path.starts_with(bridge_path_prefix);
}

std::optional<std::string> bridge_command_from_path(std::string_view path)
{
    if (!is_bridge_path(path))
        return std::nullopt;
    auto name = percent_decode(path.substr(bridge_path_prefix.size()));
    // A bare prefix names no command and is treated like a broken escape.
    if (!name || name->empty())
        return std::nullopt;
    return name;
}

Result<JsonValue, std::string> parse_bridge_arguments(std::string_view command, std::string_view body)
{
    // An empty body counts as no arguments, the same as the "{}" the page script sends when it is
    // given none.
    if (body.empty())
        return JsonValue(JsonObject());
    auto parsed = parse_json(body);
    if (parsed.is_error())
        return fmt::format("invalid arguments for command {}: {}", command, parsed.error().to_string());
    if (!parsed.value().is_object())
        return fmt::format("invalid arguments for command {}: expected a JSON object", command);
    return parsed.release_value();
}

BridgeAnswer answer_with_result(JsonValue const& result)
{
    return BridgeAnswer { 200, "application/json", write_json(result) };
}

BridgeAnswer answer_with_bytes(std::string bytes)
{
    return BridgeAnswer { 200, "application/octet-stream", std::move(bytes) };
}

BridgeAnswer answer_with_error(JsonValue const& error)
{
    // Status 400 makes response.ok false in the page, so invoke throws this JSON value to its
    // caller.
    return BridgeAnswer { 400, "application/json", write_json(error) };
}

std::string event_dispatch_script(std::string_view event, JsonValue const& payload)
{
    // The guard makes the line do nothing in a page where the page script has not run. Event
    // "state" with a null payload ends as dispatch("state", null); the name is written as a JSON
    // string so that quotes in it cannot end the literal.
    std::string script = "window.__velmora__ && window.__velmora__.dispatch(";
    append_json_string(script, event);
    script.append(", ").append(write_json(payload)).append(");");
    return script;
}

std::string_view bridge_page_script()
{
    return page_script;
}

}
