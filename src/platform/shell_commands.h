#pragma once
// Arguments of the shell commands the page may call ("plugin:<plugin>|<command>"), read into plain
// records before the shell touches a window. A refusal is the text the page receives.

#include "foundation/json/value.h"
#include "foundation/logging.h"
#include "foundation/result.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

namespace shell_command {
inline constexpr std::string_view window_show = "plugin:window|show";
inline constexpr std::string_view window_is_maximized = "plugin:window|is_maximized";
inline constexpr std::string_view window_is_fullscreen = "plugin:window|is_fullscreen";
inline constexpr std::string_view log = "plugin:log|log";
inline constexpr std::string_view dialog_open = "plugin:dialog|open";
inline constexpr std::string_view dialog_save = "plugin:dialog|save";
inline constexpr std::string_view dialog_message = "plugin:dialog|message";
inline constexpr std::string_view opener_open_url = "plugin:opener|open_url";
}

// Why the shell refused a command's arguments; the page receives the text.
struct ShellRefusal {
    std::string text;
};

template<typename T>
using ShellArguments = Result<T, ShellRefusal>;

// The window a window command addresses: `label`, which must name an existing window.
ShellArguments<std::string> read_window_label(std::string_view command, JsonValue const& arguments,
    std::string_view existing_label);

struct PageLogRecord {
    LogLevel level { LogLevel::Info };
    // "webview", or "webview::<location>" when the page gives a location; both shown as "webview".
    std::string target;
    std::string message;
};

// {level: 1 trace .. 5 error, message, location?, file?, line?, keyValues?}; the message comes back with
// the user-info of its URLs masked.
ShellArguments<PageLogRecord> read_page_log_record(JsonValue const& arguments);

struct FileDialogFilter {
    std::string name;
    std::vector<std::string> extensions;

    bool operator==(FileDialogFilter const&) const = default;
};

struct FileDialogOptions {
    std::optional<std::string> title;
    std::vector<FileDialogFilter> filters;
    std::optional<std::string> default_path;
    // Open only.
    bool multiple { false };
    bool directory { false };
};

// {title?, filters?: [{name, extensions}], defaultPath?, multiple?, directory?}; the save dialog
// ignores multiple and directory.
ShellArguments<FileDialogOptions> read_file_dialog_options(std::string_view command, JsonValue const& arguments);

enum class MessageKind {
    Info,
    Warning,
    Error,
};

enum class MessageButtons {
    Ok,
    OkCancel,
    YesNo,
    YesNoCancel,
};

struct MessageDialogOptions {
    std::string message;
    std::optional<std::string> title;
    MessageKind kind { MessageKind::Info };
    MessageButtons buttons { MessageButtons::Ok };
};

// {message, title?, kind?: "info" | "warning" | "error", buttons?: "Ok" | "OkCancel" | "YesNo" | "YesNoCancel"}.
ShellArguments<MessageDialogOptions> read_message_dialog_options(JsonValue const& arguments);

// {url}; the caller checks it against the opener's scope.
ShellArguments<std::string> read_opener_url(JsonValue const& arguments);

}
