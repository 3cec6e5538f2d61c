/*
 * Turns the JSON arguments of the shell's commands into typed options, or into a refusal whose
 * text can be shown to the page. The public readers rely on small helpers that find a key, check
 * its type and word the refusal. Reading stops at the first bad key, so a refusal names one
 * problem and no half-read options get out. Nothing is shared between calls, and nothing is shown,
 * logged or opened here.
 */
#include "platform/shell_commands.h"

#include "foundation/url_credentials.h"

#include <fmt/format.h>

namespace velmora {

namespace {

ShellRefusal missing_key(std::string_view command, std::string_view key)
{
    return ShellRefusal { fmt::format("command {} missing required key {}", command, key) };
}

// The text puts the key before the command, the reverse of the parameter order: "invalid args
// `level` for command ...".
ShellRefusal invalid_key(std::string_view command, std::string_view key, std::string_view expected)
{
    return ShellRefusal { fmt::format("invalid args `{}` for command `{}`: expected {}", key, command, expected) };
}

// Arguments that are not an object, an absent key and an explicit null all give nullptr, so a page
// may send null for a key it leaves out. The pointer refers into `arguments` and must not outlive
// it.
JsonValue const* member(JsonValue const& arguments, std::string_view key)
{
    if (!arguments.is_object())
        return nullptr;
    auto const* value = arguments.as_object().find(key);
    if (!value || value->is_null())
        return nullptr;
    return value;
}

// An absent or null key and a wrong type get different refusals. An empty string is accepted.
ShellArguments<std::string> required_string(std::string_view command, JsonValue const& arguments, std::string_view key)
{
    auto const* value = member(arguments, key);
    if (!value)
        return missing_key(command, key);
    if (!value->is_string())
        return invalid_key(command, key, "a string");
    return value->as_string();
}

// Only an absent or null key counts as "not given"; a value of the wrong type is refused, not
// ignored.
ShellArguments<std::optional<std::string>> optional_string(std::string_view command, JsonValue const& arguments, std::string_view key)
{
    auto const* value = member(arguments, key);
    if (!value)
        return std::optional<std::string>();
    if (!value->is_string())
        return invalid_key(command, key, "a string");
    return std::optional<std::string>(value->as_string());
}

// Absent or null reads as false, so callers can't tell it from an explicit false.
ShellArguments<bool> optional_bool(std::string_view command, JsonValue const& arguments, std::string_view key)
{
    auto const* value = member(arguments, key);
    if (!value)
        return false;
    if (!value->is_bool())
        return invalid_key(command, key, "a boolean");
    return value->as_bool();
}

// No filters gives an empty list, but one malformed entry refuses the whole list. An empty
// `extensions` array passes. Extensions are kept as sent, for example "png"; the file dialog adds
// the "*." itself.
ShellArguments<std::vector<FileDialogFilter>> read_filters(std::string_view command, JsonValue const& arguments)
{
    std::vector<FileDialogFilter> filters;
    auto const* value = member(arguments, "filters");
    if (!value)
        return filters;
    if (!value->is_array())
        return invalid_key(command, "filters", "an array of {name, extensions}");
    for (auto const& entry : value->as_array()) {
        auto const* name = member(entry, "name");
        auto const* extensions = member(entry, "extensions");
        if (!name || !name->is_string() || !extensions || !extensions->is_array())
            return invalid_key(command, "filters", "an array of {name, extensions}");
        FileDialogFilter filter { name->as_string(), {} };
        for (auto const& extension : extensions->as_array()) {
            // Elements are checked directly, not through member(), so a null in the array is
            // refused too.
            if (!extension.is_string())
                return invalid_key(command, "filters", "an array of {name, extensions}");
            filter.extensions.push_back(extension.as_string());
        }
        filters.push_back(std::move(filter));
    }
    return filters;
}

}

// The label is required even though only one is accepted, and the comparison is exact.
ShellArguments<std::string> read_window_label(std::string_view command, JsonValue const& arguments,
    std::string_view existing_label)
{
    auto label = required_string(command, arguments, "label");
    if (label.is_error())
        return label;
    if (label.value() != existing_label)
        return ShellRefusal { fmt::format("window not found: {}", label.value()) };
    return label;
}

ShellArguments<PageLogRecord> read_page_log_record(JsonValue const& arguments)
{
    auto const command = shell_command::log;
    auto const* level = member(arguments, "level");
    if (!level)
        return missing_key(command, "level");
    // Empty both for a value that is not a number and for a number without an unsigned form, so
    // the next test covers both.
    auto const number = level->is_number() ? level->as_number().as_unsigned() : std::nullopt;
    if (!number || *number < 1 || *number > 5)
        return invalid_key(command, "level", "a level from 1 (trace) to 5 (error)");
    // The page counts up in severity; the log counts down.
    static constexpr LogLevel levels[] = { LogLevel::Trace, LogLevel::Debug, LogLevel::Info, LogLevel::Warn, LogLevel::Error };

    PageLogRecord record;
    // The range check above keeps the index within the table: 1 gives levels[0], Trace, and 5
    // gives levels[4], Error.
    record.level = levels[*number - 1];
    auto message = required_string(command, arguments, "message");
    if (message.is_error())
        return message.release_error();
    // The page's lines pass the same masking as the program's own error texts: a failed request's
    // message may quote a URL with its user name and password.
    record.message = mask_url_credentials(message.value());
    auto location = optional_string(command, arguments, "location");
    if (location.is_error())
        return location.release_error();
    record.target = std::string(log_target::webview);
    // A location "app.js" gives the webview target followed by "::app.js". An empty one counts as
    // absent, so the target never ends in a bare "::".
    if (location.value() && !location.value()->empty())
        record.target.append("::").append(*location.value());
    return record;
}

// Serves both the open and the save command; `command` decides which keys are read and is named in
// refusals.
ShellArguments<FileDialogOptions> read_file_dialog_options(std::string_view command, JsonValue const& arguments)
{
    FileDialogOptions options;
    auto title = optional_string(command, arguments, "title");
    if (title.is_error())
        return title.release_error();
    options.title = title.release_value();
    auto filters = read_filters(command, arguments);
    if (filters.is_error())
        return filters.release_error();
    options.filters = filters.release_value();
    auto default_path = optional_string(command, arguments, "defaultPath");
    if (default_path.is_error())
        return default_path.release_error();
    options.default_path = default_path.release_value();
    // A save stops here: `multiple` and `directory` keep their defaults, and whatever the page
    // sent for them is not even checked.
    if (command != shell_command::dialog_open)
        return options;
    auto multiple = optional_bool(command, arguments, "multiple");
    if (multiple.is_error())
        return multiple.release_error();
    options.multiple = multiple.value();
    auto directory = optional_bool(command, arguments, "directory");
    if (directory.is_error())
        return directory.release_error();
    options.directory = directory.value();
    return options;
}

// Only `message` is required. Without `kind` or `buttons`, the defaults of MessageDialogOptions
// stay in place.
ShellArguments<MessageDialogOptions> read_message_dialog_options(JsonValue const& arguments)
{
    auto const command = shell_command::dialog_message;
    MessageDialogOptions options;
    auto message = required_string(command, arguments, "message");
    if (message.is_error())
        return message.release_error();
    options.message = message.release_value();
    auto title = optional_string(command, arguments, "title");
    if (title.is_error())
        return title.release_error();
    options.title = title.release_value();

    auto kind = optional_string(command, arguments, "kind");
    if (kind.is_error())
        return kind.release_error();
    // Tests whether a string was given, not whether it has text, so "" reaches the refusal.
    // Matching is case-sensitive: "Error" is refused.
    if (auto const& text = kind.value()) {
        if (*text == "info")
            options.kind = MessageKind::Info;
        else if (*text == "warning")
            options.kind = MessageKind::Warning;
        else if (*text == "error")
            options.kind = MessageKind::Error;
        else
            return invalid_key(command, "kind", "\"info\", \"warning\" or \"error\"");
    }

    auto buttons = optional_string(command, arguments, "buttons");
    if (buttons.is_error())
        return buttons.release_error();
    // These names are case-sensitive as well: "YesNo" is accepted and "yesno" is refused.
    if (auto const& text = buttons.value()) {
        if (*text == "Ok")
            options.buttons = MessageButtons::Ok;
        else if (*text == "OkCancel")
            options.buttons = MessageButtons::OkCancel;
        else if (*text == "YesNo")
            options.buttons = MessageButtons::YesNo;
        else if (*text == "YesNoCancel")
            options.buttons = MessageButtons::YesNoCancel;
        else
            return invalid_key(command, "buttons", "\"Ok\", \"OkCancel\", \"YesNo\" or \"YesNoCancel\"");
    }
    return options;
}

// Checks only that a string is there. Whether it may be opened is decided afterwards by
// opener_allows in run_open_url_command.
ShellArguments<std::string> read_opener_url(JsonValue const& arguments)
{
    return required_string(shell_command::opener_open_url, arguments, "url");
}

}
