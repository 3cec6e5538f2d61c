// The shell's own commands, run on the main thread once the permission check has let them through.

#include "platform/gtk/desktop_app_impl.h"

#include "foundation/logging.h"

#include <fmt/format.h>

namespace velmora {

namespace {

// Gives the page a finished outcome: an error rejects with its text, a void success resolves with
// null, and another success resolves with its value.
template<typename T>
void answer(Responder& responder, Result<T> const& outcome)
{
    if (outcome.is_error()) {
        responder.reject(JsonValue(outcome.error().text()));
        return;
    }
    // Has to be decided at compile time: for void the other branch is not instantiated, as there
    // is no value to convert to JSON.
    if constexpr (std::is_void_v<T>)
        responder.resolve(JsonValue());
    else
        responder.resolve(JsonValue(outcome.value()));
}

// The label is checked before the command is looked at. The final else takes whatever is left as
// the fullscreen query, so a new window command needs its own branch here as well as in
// run_shell_command.
void run_window_command(DesktopApp::Impl& app, std::string const& command, JsonValue const& arguments, Responder& responder)
{
    auto label = read_window_label(command, arguments, app.context.window.label);
    if (label.is_error()) {
        responder.reject(JsonValue(label.error().text));
        return;
    }
    auto& window = *app.main_window;
    if (command == shell_command::window_show)
        answer(responder, window.show_now());
    else if (command == shell_command::window_is_maximized)
        answer(responder, window.is_maximized_now());
    else
        answer(responder, window.is_fullscreen_now());
}

// Resolves with null even when the level or target is filtered out, so the page can't tell whether
// its line was written.
void run_log_command(JsonValue const& arguments, Responder& responder)
{
    auto record = read_page_log_record(arguments);
    if (record.is_error()) {
        responder.reject(JsonValue(record.error().text));
        return;
    }
    auto const& line = record.value();
    if (log_enabled(line.level, line.target))
        log_line(line.level, line.target, line.message);
    responder.resolve(JsonValue());
}

void run_open_url_command(DesktopApp::Impl& app, JsonValue const& arguments, Responder& responder)
{
    auto url = read_opener_url(arguments);
    if (url.is_error()) {
        responder.reject(JsonValue(url.error().text));
        return;
    }
    // Has to come before the launch, which receives the URL with no further check here.
    if (!opener_allows(app.context, url.value())) {
        responder.reject(JsonValue(fmt::format("not allowed to open {}", url.value())));
        return;
    }
    answer(responder, launch_default_for_uri(url.value()));
}

}

// Window, log and URL commands are answered before this returns, so their helpers borrow the
// responder by reference. Dialog commands outlive the call and therefore take over the shared
// pointer.
void run_shell_command(DesktopApp::Impl& app, std::string const& command, JsonValue const& arguments,
    std::shared_ptr<Responder> responder)
{
    if (command == shell_command::window_show || command == shell_command::window_is_maximized || command == shell_command::window_is_fullscreen) {
        run_window_command(app, command, arguments, *responder);
        return;
    }
    if (command == shell_command::log) {
        run_log_command(arguments, *responder);
        return;
    }
    if (command == shell_command::opener_open_url) {
        run_open_url_command(app, arguments, *responder);
        return;
    }
    if (command == shell_command::dialog_open || command == shell_command::dialog_save) {
        auto options = read_file_dialog_options(command, arguments);
        // Bad options are refused before the responder is moved away and before a dialog appears.
        if (options.is_error()) {
            responder->reject(JsonValue(options.error().text));
            return;
        }
        auto const mode = command == shell_command::dialog_open ? FileDialogMode::Open : FileDialogMode::Save;
        show_file_dialog(app.window, mode, options.value(), std::move(responder));
        return;
    }
    // Works like the file dialogs, with the product name as the title when the page gives none.
    if (command == shell_command::dialog_message) {
        auto options = read_message_dialog_options(arguments);
        if (options.is_error()) {
            responder->reject(JsonValue(options.error().text));
            return;
        }
        show_message_dialog(app.window, app.context.identity.product_name, options.value(), std::move(responder));
        return;
    }
    // Allowed by the table but not implemented here: the table and this list are kept together.
    responder->reject(JsonValue(command_not_found_text(command)));
}

}
