// Native file and message dialogs for the page: shown without blocking the loop, answered when closed.

#include "platform/gtk/desktop_app_impl.h"

#include <filesystem>

namespace velmora {

namespace {

// Carries one dialog's state through the signal's untyped data pointer. show_file_dialog allocates
// it and gives it up; on_file_dialog_response takes it back and frees it.
struct FileDialogCall {
    // The reference returned by gtk_file_chooser_native_new, dropped by the response handler.
    GtkFileChooserNative* dialog;
    FileDialogMode mode;
    bool multiple;
    std::shared_ptr<Responder> responder;
};

// The shape of the answer follows `multiple`, not the number of files picked: one file chosen
// gives ["/tmp/a.txt"] when it is true and "/tmp/a.txt" when it is false.
JsonValue chosen_paths(GtkFileChooser* chooser, bool multiple)
{
    if (!multiple) {
        auto* name = gtk_file_chooser_get_filename(chooser);
        // GTK returns null when nothing is selected or the choice has no local path, and the page
        // then gets null.
        if (!name)
            return JsonValue();
        JsonValue path { std::string(name) };
        g_free(name);
        return path;
    }
    JsonArray paths;
    auto* names = gtk_file_chooser_get_filenames(chooser);
    for (auto* item = names; item; item = item->next) {
        // The strings and the list nodes are separate allocations: each string is copied and freed
        // here, the nodes after the loop.
        paths.emplace_back(std::string(static_cast<char const*>(item->data)));
        g_free(item->data);
    }
    g_slist_free(names);
    return JsonValue(std::move(paths));
}

// Owns the record from its first line, so it must run once per dialog; a second run would read
// freed memory.
void on_file_dialog_response(GtkNativeDialog*, gint response, gpointer data)
{
    std::unique_ptr<FileDialogCall> call(static_cast<FileDialogCall*>(data));
    // Cancelling answers null, as an empty choice.
    JsonValue result;
    // `multiple` counts only when opening, so a save answers with a single path even if the flag
    // was set.
    if (response == GTK_RESPONSE_ACCEPT)
        result = chosen_paths(GTK_FILE_CHOOSER(call->dialog), call->mode == FileDialogMode::Open && call->multiple);
    call->responder->resolve(std::move(result));
    // Comes last because chosen_paths still reads from the dialog.
    g_object_unref(call->dialog);
}

// Turns extensions into glob patterns: "png" becomes "*.png", while "*" stays as it is, since
// "*.*" would miss names without a dot. The chooser takes over each new filter's floating
// reference, so nothing is freed here.
void add_filters(GtkFileChooser* chooser, std::vector<FileDialogFilter> const& filters)
{
    for (auto const& entry : filters) {
        auto* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, entry.name.c_str());
        for (auto const& extension : entry.extensions) {
            auto const pattern = extension == "*" ? std::string("*") : "*." + extension;
            gtk_file_filter_add_pattern(filter, pattern.c_str());
        }
        gtk_file_chooser_add_filter(chooser, filter);
    }
}

// Picks the nearest starting point that exists. A folder is simply opened. For Open, an existing
// file is selected, and a missing one falls back to its parent folder. For Save, "/home/u/new.txt"
// opens "/home/u" with "new.txt" typed in, whether or not the file exists. The error_code
// overloads make a failed look-up count as "not there" instead of throwing.
void apply_default_path(GtkFileChooser* chooser, FileDialogMode mode, std::filesystem::path const& path)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        gtk_file_chooser_set_current_folder(chooser, path.c_str());
        return;
    }
    if (mode == FileDialogMode::Open) {
        if (std::filesystem::exists(path, error))
            gtk_file_chooser_set_filename(chooser, path.c_str());
        else if (path.has_parent_path() && std::filesystem::is_directory(path.parent_path(), error))
            gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
        return;
    }
    if (path.has_parent_path() && std::filesystem::is_directory(path.parent_path(), error))
        gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
    // Set independently of the folder, so a bare "new.txt" still suggests the name and leaves the
    // folder to GTK.
    if (path.has_filename())
        gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
}

// The message dialog's counterpart of FileDialogCall; it keeps the button set because the answer
// to a plain close depends on it.
struct MessageDialogCall {
    MessageButtons buttons;
    std::shared_ptr<Responder> responder;
};

// The answer names the button pressed; closing the dialog otherwise counts as its "no" button.
char const* message_answer(MessageButtons buttons, gint response)
{
    // A pressed button answers for itself. Other responses, such as GTK_RESPONSE_DELETE_EVENT from
    // closing the window, fall through to the second switch, which goes by the button set.
    switch (response) {
    case GTK_RESPONSE_OK:
        return "Ok";
    case GTK_RESPONSE_YES:
        return "Yes";
    case GTK_RESPONSE_NO:
        return "No";
    case GTK_RESPONSE_CANCEL:
        return "Cancel";
    default:
        break;
    }
    switch (buttons) {
    case MessageButtons::Ok:
        return "Ok";
    case MessageButtons::YesNo:
        return "No";
    case MessageButtons::OkCancel:
    case MessageButtons::YesNoCancel:
        return "Cancel";
    }
    return "Cancel";
}

// Frees the record on return and destroys the dialog itself, since GTK leaves a dialog open after
// its response.
void on_message_dialog_response(GtkDialog* dialog, gint response, gpointer data)
{
    std::unique_ptr<MessageDialogCall> call(static_cast<MessageDialogCall*>(data));
    call->responder->resolve(JsonValue(message_answer(call->buttons, response)));
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

}

// Returns as soon as the dialog is shown; the responder is answered later, from
// on_file_dialog_response.
void show_file_dialog(GtkWindow* parent, FileDialogMode mode, FileDialogOptions const& options, std::shared_ptr<Responder> responder)
{
    // Save wins over `directory`, which matters only when opening.
    auto action = GTK_FILE_CHOOSER_ACTION_OPEN;
    if (mode == FileDialogMode::Save)
        action = GTK_FILE_CHOOSER_ACTION_SAVE;
    else if (options.directory)
        action = GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
    char const* accept = mode == FileDialogMode::Save ? "_Save" : "_Open";
    auto* dialog = gtk_file_chooser_native_new(options.title ? options.title->c_str() : nullptr, parent, action, accept, "_Cancel");
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    // With overwrite confirmation on, the user has already agreed to replace an existing file by
    // the time its path reaches the page.
    if (mode == FileDialogMode::Open)
        gtk_file_chooser_set_select_multiple(chooser, options.multiple);
    else
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    add_filters(chooser, options.filters);
    if (options.default_path)
        apply_default_path(chooser, mode, *options.default_path);

    // The record is an aggregate, so these arguments must follow its field order. After release()
    // the signal handler is its only owner.
    auto call = std::make_unique<FileDialogCall>(dialog, mode, options.multiple, std::move(responder));
    g_signal_connect(dialog, "response", G_CALLBACK(on_file_dialog_response), call.release());
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void show_message_dialog(GtkWindow* parent, std::string_view default_title, MessageDialogOptions const& options, std::shared_ptr<Responder> responder)
{
    auto type = GTK_MESSAGE_INFO;
    if (options.kind == MessageKind::Warning)
        type = GTK_MESSAGE_WARNING;
    else if (options.kind == MessageKind::Error)
        type = GTK_MESSAGE_ERROR;
    // The text goes in as an argument, never as the format.
    auto* dialog = gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        type, GTK_BUTTONS_NONE, "%s", options.message.c_str());
    auto const title = options.title ? *options.title : std::string(default_title);
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    // The dialog is created without buttons, so the response ids given here are the ones
    // message_answer translates. A new button set needs a case in both places.
    switch (options.buttons) {
    case MessageButtons::Ok:
        gtk_dialog_add_button(GTK_DIALOG(dialog), "_OK", GTK_RESPONSE_OK);
        break;
    case MessageButtons::OkCancel:
        gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_OK, nullptr);
        break;
    case MessageButtons::YesNo:
        gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_No", GTK_RESPONSE_NO, "_Yes", GTK_RESPONSE_YES, nullptr);
        break;
    case MessageButtons::YesNoCancel:
        gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL, "_No", GTK_RESPONSE_NO, "_Yes", GTK_RESPONSE_YES, nullptr);
        break;
    }
    auto call = std::make_unique<MessageDialogCall>(options.buttons, std::move(responder));
    g_signal_connect(dialog, "response", G_CALLBACK(on_message_dialog_response), call.release());
    gtk_widget_show(dialog);
}

}
