// The app:// scheme: the embedded interface's files and the page's command calls.

#include "platform/gtk/desktop_app_impl.h"

#include "foundation/logging.h"
#include "platform/bridge_protocol.h"

#include <cstring>

#include <fmt/format.h>
#include <libsoup/soup.h>

namespace velmora {

namespace {

// Builds the engine's response from the answer and finishes the request. Local references are
// dropped at the end because the response and the request hold their own, so the caller keeps its
// reference to the request.
void finish_request(WebKitURISchemeRequest* request, BridgeAnswer const& answer)
{
    // g_bytes_new copies the body, so the stream can still be read after the answer has been
    // destroyed.
    auto* bytes = g_bytes_new(answer.body.data(), answer.body.size());
    auto* stream = g_memory_input_stream_new_from_bytes(bytes);
    auto* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(answer.body.size()));
    webkit_uri_scheme_response_set_status(response, answer.status, nullptr);
    webkit_uri_scheme_response_set_content_type(response, answer.content_type.c_str());
    // Also as a header, which is what the page's fetch reads.
    auto* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(headers, "Content-Type", answer.content_type.c_str());
    soup_message_headers_replace(headers, "Cache-Control", "no-store");
    // The response takes over the headers object here, which is why it is the one object not
    // released below.
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

BridgeAnswer not_found_answer()
{
    return BridgeAnswer { 404, "text/plain", "not found" };
}

// Answers one scheme request once, from whichever thread answers first; the request is finished on
// the main thread. A call that is dropped without an answer is rejected rather than left hanging.
class SchemeResponder final : public Responder {
public:
    // Takes its own reference to the request, since the answer may come long after the scheme
    // handler has returned. The app is only borrowed and must outlive the responder, as even the
    // destructor can use it.
    SchemeResponder(DesktopApp::Impl& app, WebKitURISchemeRequest* request, std::string command)
        : m_app(app)
        , m_request(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)))
        , m_command(std::move(command))
    {
    }

    // After an earlier answer this call does nothing, because deliver() lets just the first one
    // through.
    ~SchemeResponder() override
    {
        deliver(answer_with_error(JsonValue(fmt::format("command {} ended without an answer", m_command))));
    }

    SchemeResponder(SchemeResponder const&) = delete;
    SchemeResponder& operator=(SchemeResponder const&) = delete;

    void resolve(JsonValue result) override { deliver(answer_with_result(result)); }
    void resolve_bytes(std::string bytes) override { deliver(answer_with_bytes(std::move(bytes))); }
    void reject(JsonValue error) override { deliver(answer_with_error(error)); }

private:
    // All answers, including the destructor's, pass through here. The winner takes the request out
    // of the object and hands it to the closure, which finishes it and releases the constructor's
    // reference.
    void deliver(BridgeAnswer answer)
    {
        // The atomic exchange picks one winner when two threads answer at once; later answers are
        // dropped silently.
        if (m_answered.exchange(true))
            return;
        auto* request = std::exchange(m_request, nullptr);
        // Request and answer are captured by value and not through this, because the posted
        // closure may run after the responder is destroyed.
        auto finish = [request, answer = std::move(answer)] {
            finish_request(request, answer);
            g_object_unref(request);
        };
        if (m_app.on_main_thread()) {
            finish();
            return;
        }
        m_app.post_to_main(std::move(finish));
    }

    DesktopApp::Impl& m_app;
    WebKitURISchemeRequest* m_request;
    std::string m_command;
    std::atomic<bool> m_answered { false };
};

// Commands are taken only from the main view showing our own page; the Origin header, when the
// engine sends one, must name our origin too.
PageOrigin calling_origin(WebKitURISchemeRequest* request, DesktopApp::Impl& app)
{
    auto* view = webkit_uri_scheme_request_get_web_view(request);
    // Once the window is destroyed app.view is null, so a late call from the old view also counts
    // as remote.
    if (!view || view != app.view)
        return PageOrigin::Remote;
    auto const* page = webkit_web_view_get_uri(view);
    if (!page || !is_app_page_uri(page))
        return PageOrigin::Remote;
    if (auto* headers = webkit_uri_scheme_request_get_http_headers(request)) {
        auto const* origin = soup_message_headers_get_one(headers, "Origin");
        // A missing header passes, but any other value, including the literal "null" of an opaque
        // origin, makes the call remote.
        if (origin && std::string_view(origin) != "app://localhost")
            return PageOrigin::Remote;
    }
    return PageOrigin::Local;
}

// Checks permission before parsing, so a refused call never has its arguments read. Shell commands
// have their own refusal rules, which receive the window label and the origin; other commands need
// a local origin.
void dispatch_call(DesktopApp::Impl& app, std::string const& command, std::string_view body, PageOrigin origin,
    std::shared_ptr<Responder> const& responder)
{
    if (is_shell_command_name(command)) {
        if (auto refusal = refuse_shell_command(app.context, command, app.context.window.label, origin)) {
            responder->reject(JsonValue(*refusal));
            return;
        }
    } else if (origin != PageOrigin::Local) {
        responder->reject(JsonValue(fmt::format("command {} refused: the call does not come from the application's own page", command)));
        return;
    }

    auto arguments = parse_bridge_arguments(command, body);
    if (arguments.is_error()) {
        responder->reject(JsonValue(arguments.error()));
        return;
    }
    if (is_shell_command_name(command)) {
        run_shell_command(app, command, arguments.value(), responder);
        return;
    }
    if (!app.command_handler) {
        responder->reject(JsonValue(command_not_found_text(command)));
        return;
    }
    // The responder is shared, so the handler can keep it and answer after returning. A false
    // return means the handler doesn't know the command.
    Invocation invocation { command, arguments.release_value(), responder };
    if (!app.command_handler(invocation))
        responder->reject(JsonValue(command_not_found_text(command)));
}

// The request body arrives as a stream; it is read without blocking the main loop.
struct BodyRead {
    DesktopApp::Impl& app;
    // An owned reference, released by the destructor on success and failure alike.
    GInputStream* stream;
    std::string command;
    // Determined before reading starts, so a navigation during the read doesn't change how the
    // call is judged.
    PageOrigin origin;
    std::shared_ptr<Responder> responder;
    std::string body;

    ~BodyRead() { g_object_unref(stream); }
};

void read_next_chunk(std::unique_ptr<BodyRead> read);

// Takes back the ownership that read_next_chunk() released, so each early return frees the state.
// A null result is a failed read, an empty chunk is the end of the body, and anything else is
// appended before the next read.
void on_body_chunk(GObject* source, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<BodyRead> read(static_cast<BodyRead*>(data));
    GError* error = nullptr;
    auto* bytes = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
    if (!bytes) {
        read->responder->reject(JsonValue(fmt::format("couldn't read the arguments of command {}: {}", read->command, error && error->message ? error->message : "unknown error")));
        if (error)
            g_error_free(error);
        return;
    }
    gsize size = 0;
    auto const* chunk = static_cast<char const*>(g_bytes_get_data(bytes, &size));
    // A body of 100,000 bytes needs at least two reads with data, as one read gives at most
    // 65,536, and then an empty one that triggers the dispatch.
    if (size == 0) {
        g_bytes_unref(bytes);
        dispatch_call(read->app, read->command, read->body, read->origin, read->responder);
        return;
    }
    // The chunk points into bytes, so it must be copied before the unref.
    read->body.append(chunk, size);
    g_bytes_unref(bytes);
    read_next_chunk(std::move(read));
}

void read_next_chunk(std::unique_ptr<BodyRead> read)
{
    // Fetched before the call because the order in which arguments are evaluated is unspecified:
    // after read.release() the pointer would be null.
    auto* stream = read->stream;
    g_input_stream_read_bytes_async(stream, 64 * 1024, G_PRIORITY_DEFAULT, nullptr, on_body_chunk, read.release());
}

void start_bridge_call(WebKitURISchemeRequest* request, DesktopApp::Impl& app, std::string_view path)
{
    auto command = bridge_command_from_path(path);
    // Created before the checks so that each refusal below can go through it. Without a command
    // name the raw path stands in for it.
    auto responder = std::make_shared<SchemeResponder>(app, request, command.value_or(std::string(path)));
    if (!command) {
        responder->reject(JsonValue(std::string("the call names no command")));
        return;
    }
    auto const* method = webkit_uri_scheme_request_get_http_method(request);
    if (!method || std::strcmp(method, "POST") != 0) {
        responder->reject(JsonValue(fmt::format("command {} must be called with POST", *command)));
        return;
    }
    auto const origin = calling_origin(request, app);
    auto* stream = webkit_uri_scheme_request_get_http_body(request);
    if (!stream) {
        // No stream means no body, and the empty text is parsed as an empty argument object.
        dispatch_call(app, *command, {}, origin, responder);
        return;
    }
    read_next_chunk(std::make_unique<BodyRead>(app, stream, std::move(*command), origin, std::move(responder), std::string()));
}

void serve_asset_request(WebKitURISchemeRequest* request, DesktopApp::Impl& app, std::string_view path)
{
    auto asset = serve_asset(app.context.assets, path);
    if (!asset) {
        finish_request(request, not_found_answer());
        return;
    }
    // The path is brought to one leading slash before comparing, so "a.js" and "/a.js" both match
    // the key "/a.js" and only a substituted asset is logged.
    if (log_enabled(LogLevel::Debug, shell_log_target) && asset->key != fmt::format("/{}", path.starts_with('/') ? path.substr(1) : path))
        log_debug(shell_log_target, "asset {} not found, answered with {}", path, asset->key);
    finish_request(request, BridgeAnswer { 200, std::move(asset->content_type), std::move(asset->bytes) });
}

}

void handle_app_scheme_request(WebKitURISchemeRequest* request, DesktopApp::Impl& app)
{
    auto const* uri = webkit_uri_scheme_request_get_uri(request);
    auto const* path = webkit_uri_scheme_request_get_path(request);
    if (!uri || !path || !is_app_page_uri(uri)) {
        finish_request(request, not_found_answer());
        return;
    }
    if (is_bridge_path(path)) {
        start_bridge_call(request, app, path);
        return;
    }
    serve_asset_request(request, app, path);
}

}
