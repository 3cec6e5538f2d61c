#pragma once
// The page ⇄ native bridge on the wire. The page calls a command with
//   fetch("app://localhost/__ipc/<command, URI-encoded>", { method: "POST", body: <JSON object> })
// and the answer is 200 with application/json (the result), 200 with application/octet-stream (raw
// bytes, read as an ArrayBuffer) or 400 with application/json (the error value). Events reach the
// page as a call of the injected bridge's dispatch function.

#include "foundation/json/value.h"
#include "foundation/result.h"

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

inline constexpr std::string_view bridge_path_prefix = "/__ipc/";

// The command named by a request path below the bridge prefix (percent-decoded), or nothing when the
// path is not a bridge path or its name is empty or badly encoded.
std::optional<std::string> bridge_command_from_path(std::string_view path);

bool is_bridge_path(std::string_view path);

// The call's arguments: an empty body is an empty object; anything but a JSON object is refused with
// a text that names the command.
Result<JsonValue, std::string> parse_bridge_arguments(std::string_view command, std::string_view body);

struct BridgeAnswer {
    unsigned status { 200 };
    std::string content_type;
    std::string body;

    bool operator==(BridgeAnswer const&) const = default;
};

BridgeAnswer answer_with_result(JsonValue const& result);
BridgeAnswer answer_with_bytes(std::string bytes);
BridgeAnswer answer_with_error(JsonValue const& error);

// The script that hands an event to every listener of the page.
std::string event_dispatch_script(std::string_view event, JsonValue const& payload);

// Injected at document start into the top frame: defines `window.__velmora__` with invoke, listen and
// dispatch, so that inline scripts can call the shell before the interface's modules load.
std::string_view bridge_page_script();

}
