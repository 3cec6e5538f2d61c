#include "rmq/management/http_client.h"

#include "foundation/panic.h"

#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/execution/outstanding_work.hpp>
#include <asio/post.hpp>
#include <asio/prefer.hpp>

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

namespace velmora {

std::string_view http_method_name(HttpMethod method)
{
    switch (method) {
    case HttpMethod::Get:
        return "GET";
    case HttpMethod::Put:
        return "PUT";
    case HttpMethod::Post:
        return "POST";
    case HttpMethod::Delete:
        return "DELETE";
    }
    return "GET";
}

ProxySettings proxy_settings_from_environment(std::optional<std::string> (*lookup)(char const* name))
{
    // An empty variable counts as unset, as it does for curl itself.
    auto first_set = [lookup](char const* upper, char const* lower) -> std::optional<std::string> {
        for (char const* name : { upper, lower }) {
            auto value = lookup(name);
            if (value && !value->empty())
                return value;
        }
        return std::nullopt;
    };
    ProxySettings settings;
    settings.all = first_set("ALL_PROXY", "all_proxy");
    // In a CGI program HTTP_PROXY may be the request's own Proxy header, so neither spelling is trusted there.
    if (!lookup("REQUEST_METHOD"))
        settings.http = first_set("HTTP_PROXY", "http_proxy");
    settings.https = first_set("HTTPS_PROXY", "https_proxy");
    settings.no_proxy = first_set("NO_PROXY", "no_proxy");
    return settings;
}

std::optional<std::string> lookup_process_environment(char const* name)
{
    char const* value = std::getenv(name);
    if (!value)
        return std::nullopt;
    return std::string(value);
}

namespace {

using HttpResult = Result<HttpResponse, HttpFailure>;
// Hands the outcome of a transfer to its awaiting coroutine; called exactly once, from any thread.
using Completion = std::function<void(HttpResult)>;

struct X509Free {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using X509Pointer = std::unique_ptr<X509, X509Free>;
using PkeyPointer = std::unique_ptr<EVP_PKEY, PkeyFree>;

// What the TLS set-up of every connection adds to curl's own: trust roots beside the system store (curl's
// CA blob would replace the system store) and the client identity.
struct TlsMaterial {
    std::vector<X509Pointer> extra_roots;
    // Leaf first, then its chain.
    std::vector<X509Pointer> client_certificates;
    PkeyPointer client_key;
};

struct PemBlock {
    std::string label;
    std::string header;
    std::string data;
};

// Every PEM block of a text; text between blocks is skipped. Nothing when a block is malformed.
std::optional<std::vector<PemBlock>> read_pem_blocks(std::string_view text)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())), &BIO_free);
    if (!bio)
        return std::nullopt;
    std::vector<PemBlock> blocks;
    ERR_clear_error();
    while (true) {
        char* name = nullptr;
        char* header = nullptr;
        unsigned char* data = nullptr;
        long length = 0;
        if (PEM_read_bio(bio.get(), &name, &header, &data, &length) != 1) {
            unsigned long error = ERR_peek_last_error();
            ERR_clear_error();
            // "No start line" is how the reader says that no further block follows.
            if (ERR_GET_LIB(error) == ERR_LIB_PEM && ERR_GET_REASON(error) == PEM_R_NO_START_LINE)
                return blocks;
            return std::nullopt;
        }
        blocks.push_back({ name, header, std::string(reinterpret_cast<char*>(data), static_cast<size_t>(length)) });
        OPENSSL_free(name);
        OPENSSL_free(header);
        OPENSSL_free(data);
    }
}

X509Pointer parse_certificate(std::string const& der)
{
    auto const* cursor = reinterpret_cast<unsigned char const*>(der.data());
    X509Pointer certificate(d2i_X509(nullptr, &cursor, static_cast<long>(der.size())));
    if (certificate && cursor != reinterpret_cast<unsigned char const*>(der.data() + der.size()))
        return nullptr;
    return certificate;
}

PkeyPointer parse_private_key(PemBlock const& block)
{
    // An encrypted key (a Proc-Type header) can't be used: there is no passphrase to open it with.
    if (!block.header.empty())
        return nullptr;
    auto const* cursor = reinterpret_cast<unsigned char const*>(block.data.data());
    auto length = static_cast<long>(block.data.size());
    if (block.label == "PRIVATE KEY")
        return PkeyPointer(d2i_AutoPrivateKey(nullptr, &cursor, length));
    if (block.label == "RSA PRIVATE KEY")
        return PkeyPointer(d2i_PrivateKey(EVP_PKEY_RSA, nullptr, &cursor, length));
    if (block.label == "EC PRIVATE KEY")
        return PkeyPointer(d2i_PrivateKey(EVP_PKEY_EC, nullptr, &cursor, length));
    return nullptr;
}

bool is_private_key_label(std::string_view label)
{
    return label == "PRIVATE KEY" || label == "RSA PRIVATE KEY" || label == "EC PRIVATE KEY";
}

// Every certificate of a PEM bundle; blocks of other kinds are not roots and are passed over.
Result<std::vector<X509Pointer>, HttpBuildFailure> read_root_certificates(std::string_view pem)
{
    HttpBuildFailure failure { HttpBuildFailure::Part::RootCertificates };
    auto blocks = read_pem_blocks(pem);
    if (!blocks)
        return failure;
    std::vector<X509Pointer> roots;
    for (auto const& block : *blocks) {
        if (block.label != "CERTIFICATE")
            continue;
        auto certificate = parse_certificate(block.data);
        if (!certificate)
            return failure;
        roots.push_back(std::move(certificate));
    }
    return roots;
}

// At least one certificate and a private key, and nothing else.
Result<TlsMaterial, HttpBuildFailure> read_client_identity(std::string_view pem, TlsMaterial material)
{
    HttpBuildFailure failure { HttpBuildFailure::Part::ClientIdentity };
    auto blocks = read_pem_blocks(pem);
    if (!blocks)
        return failure;
    for (auto const& block : *blocks) {
        if (block.label == "CERTIFICATE") {
            auto certificate = parse_certificate(block.data);
            if (!certificate)
                return failure;
            material.client_certificates.push_back(std::move(certificate));
            continue;
        }
        if (!is_private_key_label(block.label))
            return failure;
        // With more than one key the last one counts.
        material.client_key = parse_private_key(block);
        if (!material.client_key)
            return failure;
    }
    if (material.client_certificates.empty() || !material.client_key)
        return failure;
    return material;
}

CURLcode add_tls_material(CURL*, void* ssl_context, void* data)
{
    auto* context = static_cast<SSL_CTX*>(ssl_context);
    auto const& material = *static_cast<TlsMaterial const*>(data);
    X509_STORE* store = SSL_CTX_get_cert_store(context);
    // curl may hand every connection the same cached store: a root already in it is simply there.
    for (auto const& root : material.extra_roots)
        X509_STORE_add_cert(store, root.get());
    ERR_clear_error();
    if (material.client_key) {
        bool presented = SSL_CTX_use_certificate(context, material.client_certificates.front().get()) == 1;
        for (size_t index = 1; presented && index < material.client_certificates.size(); ++index)
            presented = SSL_CTX_add1_chain_cert(context, material.client_certificates[index].get()) == 1;
        presented = presented && SSL_CTX_use_PrivateKey(context, material.client_key.get()) == 1;
        ERR_clear_error();
        if (!presented)
            return CURLE_SSL_CERTPROBLEM;
    }
    return CURLE_OK;
}

HttpFailure builder_failure()
{
    return { HttpFailure::Kind::Builder, "builder error" };
}

HttpFailure::Kind failure_kind(CURLcode code)
{
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return HttpFailure::Kind::Timeout;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    // A TLS handshake that fails is part of making the connection, as a refused port is.
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return HttpFailure::Kind::Connect;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_NOT_BUILT_IN:
        return HttpFailure::Kind::Builder;
    default:
        return HttpFailure::Kind::Other;
    }
}

char ascii_lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equals_ignoring_case(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

enum class Scheme { Http, Https };

// Only http and https URLs are requests of this client; curl would otherwise guess a scheme or speak another protocol.
std::optional<Scheme> url_scheme(std::string_view url)
{
    auto separator = url.find("://");
    if (separator == std::string_view::npos)
        return std::nullopt;
    auto scheme = url.substr(0, separator);
    if (equals_ignoring_case(scheme, "http"))
        return Scheme::Http;
    if (equals_ignoring_case(scheme, "https"))
        return Scheme::Https;
    return std::nullopt;
}

// A line break in a header would start a header (or a request) of its own.
bool is_header_safe(std::string_view text)
{
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

size_t append_body(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

struct Transfer {
    CURL* easy { nullptr };
    curl_slist* headers { nullptr };
    HttpRequest request;
    std::string proxy;
    std::string connect_to;
    curl_slist* connect_to_list { nullptr };
    std::string response_body;
    char error_text[CURL_ERROR_SIZE] {};
    Completion complete;

    Transfer() = default;
    Transfer(Transfer const&) = delete;
    Transfer& operator=(Transfer const&) = delete;
    ~Transfer()
    {
        if (easy)
            curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
        curl_slist_free_all(connect_to_list);
    }

    void finish(CURLcode code)
    {
        if (code == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            complete(HttpResponse { static_cast<std::uint16_t>(status), std::move(response_body) });
            return;
        }
        auto kind = failure_kind(code);
        if (kind == HttpFailure::Kind::Builder) {
            complete(builder_failure());
            return;
        }
        complete(HttpFailure { kind, failure_text(code) });
    }

    // curl's own message; where it ends in curl's generic text for a failed connect, the system's reason
    // ("Connection refused") takes its place, as that is the cause a user can act on.
    std::string failure_text(CURLcode code) const
    {
        std::string generic = curl_easy_strerror(code);
        std::string text = error_text[0] != '\0' ? std::string(error_text) : generic;
        long os_error = 0;
        if (code != CURLE_COULDNT_CONNECT || curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &os_error) != CURLE_OK || os_error == 0)
            return text;
        if (text.ends_with(": " + generic))
            text.erase(text.size() - generic.size());
        else
            text += ": ";
        return text + std::system_category().message(static_cast<int>(os_error));
    }
};

HttpFailure shut_down_failure()
{
    return { HttpFailure::Kind::Other, "the HTTP client was shut down" };
}

// One curl multi handle and the thread that drives it. Requests are handed over through a locked queue and
// a wake-up; every curl call on the multi handle and its transfers happens on that thread.
class Engine {
public:
    explicit Engine(CURLM* multi) : m_multi(multi) { }
    Engine(Engine const&) = delete;
    Engine& operator=(Engine const&) = delete;

    ~Engine()
    {
        curl_multi_cleanup(m_multi);
    }

    void start()
    {
        m_thread = std::thread([this] { run(); });
    }

    void submit(std::unique_ptr<Transfer> transfer)
    {
        {
            std::lock_guard guard(m_mutex);
            if (!m_stopping) {
                m_incoming.push_back(std::move(transfer));
                transfer = nullptr;
            }
        }
        if (transfer) {
            transfer->complete(shut_down_failure());
            return;
        }
        curl_multi_wakeup(m_multi);
    }

    // Ends the thread; requests still pending complete with a failure.
    void stop()
    {
        {
            std::lock_guard guard(m_mutex);
            m_stopping = true;
        }
        curl_multi_wakeup(m_multi);
        // Never called on the engine thread: completions run on their awaiting side, so no client is dropped here.
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void run()
    {
        set_current_thread_name("http-client");
        while (take_incoming()) {
            int running = 0;
            curl_multi_perform(m_multi, &running);
            finish_done_transfers();
            // curl shortens the wait to its own next time-out; a submission or stop wakes it at once.
            curl_multi_poll(m_multi, nullptr, 0, 1000, nullptr);
        }
        for (auto& [easy, transfer] : m_active) {
            curl_multi_remove_handle(m_multi, easy);
            transfer->complete(shut_down_failure());
        }
        m_active.clear();
        std::vector<std::unique_ptr<Transfer>> left;
        {
            std::lock_guard guard(m_mutex);
            left.swap(m_incoming);
        }
        for (auto& transfer : left)
            transfer->complete(shut_down_failure());
    }

    // Adds the submitted transfers to the multi handle; false once the engine is stopping.
    bool take_incoming()
    {
        std::vector<std::unique_ptr<Transfer>> incoming;
        {
            std::lock_guard guard(m_mutex);
            if (m_stopping)
                return false;
            incoming.swap(m_incoming);
        }
        for (auto& transfer : incoming) {
            CURLMcode code = curl_multi_add_handle(m_multi, transfer->easy);
            if (code != CURLM_OK) {
                transfer->complete(HttpFailure { HttpFailure::Kind::Other, curl_multi_strerror(code) });
                continue;
            }
            CURL* easy = transfer->easy;
            m_active.emplace(easy, std::move(transfer));
        }
        return true;
    }

    void finish_done_transfers()
    {
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(m_multi, &queued)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            auto found = m_active.find(message->easy_handle);
            if (found == m_active.end())
                continue;
            CURLcode code = message->data.result;
            auto transfer = std::move(found->second);
            m_active.erase(found);
            curl_multi_remove_handle(m_multi, transfer->easy);
            transfer->finish(code);
        }
    }

    CURLM* m_multi;
    std::thread m_thread;
    std::mutex m_mutex;
    bool m_stopping { false };
    std::vector<std::unique_ptr<Transfer>> m_incoming;
    // Only the engine thread touches these.
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> m_active;
};

// Everything a transfer's set-up reads; fixed when the client is built.
struct ClientSettings {
    HttpClientOptions options;
    std::shared_ptr<TlsMaterial const> tls;
};

std::string proxy_for(ProxySettings const& proxy, Scheme scheme)
{
    auto const& specific = scheme == Scheme::Https ? proxy.https : proxy.http;
    if (specific)
        return *specific;
    return proxy.all.value_or("");
}

std::string connect_to_entry(HttpClientOptions::ConnectTo const& connect_to)
{
    // curl matches an IPv6 literal host with its brackets; the empty port field matches any port.
    std::string host = connect_to.host;
    if (host.find(':') != std::string::npos && !host.starts_with('['))
        host = "[" + host + "]";
    return host + "::127.0.0.1:" + std::to_string(connect_to.port);
}

Result<std::unique_ptr<Transfer>, HttpFailure> prepare_transfer(ClientSettings const& settings, HttpRequest request)
{
    auto scheme = url_scheme(request.url);
    if (!scheme)
        return builder_failure();
    for (auto const& header : request.headers) {
        if (header.name.empty() || !is_header_safe(header.name) || !is_header_safe(header.value))
            return builder_failure();
    }
    // curl reads a zero limit as no limit at all; a request allowed no time has run out of it before it starts.
    if (settings.options.request_timeout <= std::chrono::milliseconds::zero())
        return HttpFailure { HttpFailure::Kind::Timeout, "Operation timed out after 0 milliseconds" };
    auto transfer = std::make_unique<Transfer>();
    transfer->easy = curl_easy_init();
    if (!transfer->easy)
        return HttpFailure { HttpFailure::Kind::Other, "out of memory" };
    transfer->request = std::move(request);
    auto const& options = settings.options;
    auto const& sent = transfer->request;
    CURL* easy = transfer->easy;

    CURLcode code = CURLE_OK;
    auto set = [&](CURLoption option, auto value) {
        if (code == CURLE_OK)
            code = curl_easy_setopt(easy, option, value);
    };
    set(CURLOPT_URL, sent.url.c_str());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_PATH_AS_IS, 1L);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_ERRORBUFFER, transfer->error_text);
    set(CURLOPT_WRITEFUNCTION, &append_body);
    set(CURLOPT_WRITEDATA, &transfer->response_body);
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connect_timeout.count()));
    set(CURLOPT_TIMEOUT_MS, static_cast<long>(options.request_timeout.count()));
    set(CURLOPT_MAXAGE_CONN, static_cast<long>(options.idle_timeout.count()));
    if (options.user_agent)
        set(CURLOPT_USERAGENT, options.user_agent->c_str());

    // Set explicitly in every case: left alone, curl would take the proxy from the environment.
    transfer->proxy = proxy_for(options.proxy, *scheme);
    set(CURLOPT_PROXY, transfer->proxy.c_str());
    if (options.proxy == ProxySettings {})
        set(CURLOPT_NOPROXY, "*");
    else
        set(CURLOPT_NOPROXY, options.proxy.no_proxy ? options.proxy.no_proxy->c_str() : "");

    set(CURLOPT_SSL_VERIFYPEER, options.accept_invalid_certificates ? 0L : 1L);
    set(CURLOPT_SSL_VERIFYHOST, options.accept_invalid_certificates ? 0L : 2L);
    if (settings.tls) {
        set(CURLOPT_SSL_CTX_FUNCTION, &add_tls_material);
        set(CURLOPT_SSL_CTX_DATA, const_cast<TlsMaterial*>(settings.tls.get()));
    }
    if (options.connect_to) {
        transfer->connect_to_list = curl_slist_append(nullptr, connect_to_entry(*options.connect_to).c_str());
        set(CURLOPT_CONNECT_TO, transfer->connect_to_list);
    }

    if (sent.basic_auth) {
        set(CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        set(CURLOPT_USERNAME, sent.basic_auth->user.c_str());
        set(CURLOPT_PASSWORD, sent.basic_auth->password.c_str());
    }

    std::string method(http_method_name(sent.method));
    bool has_content_type = false;
    for (auto const& header : sent.headers) {
        has_content_type = has_content_type || equals_ignoring_case(header.name, "content-type");
        std::string line = header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
        transfer->headers = curl_slist_append(transfer->headers, line.c_str());
    }
    if (sent.body || sent.method == HttpMethod::Post || sent.method == HttpMethod::Put) {
        // A body is sent as it is: no form type curl would make up, no wait for a 100 Continue.
        std::string_view body = sent.body ? std::string_view(*sent.body) : std::string_view("");
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        set(CURLOPT_POSTFIELDS, body.data());
        if (sent.method != HttpMethod::Post)
            set(CURLOPT_CUSTOMREQUEST, method.c_str());
        if (!has_content_type)
            transfer->headers = curl_slist_append(transfer->headers, "Content-Type:");
        transfer->headers = curl_slist_append(transfer->headers, "Expect:");
    } else if (sent.method == HttpMethod::Delete) {
        set(CURLOPT_CUSTOMREQUEST, method.c_str());
    } else {
        set(CURLOPT_HTTPGET, 1L);
    }
    if (transfer->headers)
        set(CURLOPT_HTTPHEADER, transfer->headers);

    if (code != CURLE_OK) {
        if (failure_kind(code) == HttpFailure::Kind::Builder || code == CURLE_BAD_FUNCTION_ARGUMENT)
            return builder_failure();
        return HttpFailure { HttpFailure::Kind::Other, curl_easy_strerror(code) };
    }
    return transfer;
}

// Wraps an asio completion handler: the outcome is posted to the handler's own executor, which counts as busy
// until then. Handler and work move into the posted call, so nothing of the awaiting side stays behind on the
// engine thread: once the handler has run, its io_context may be gone at any moment.
template<typename Handler>
Completion completion_for(Handler handler)
{
    auto executor = asio::get_associated_executor(handler);
    auto tracked = asio::prefer(executor, asio::execution::outstanding_work.tracked);
    struct Pending {
        Handler handler;
        decltype(tracked) work;
    };
    auto pending = std::make_shared<std::optional<Pending>>(Pending { std::move(handler), std::move(tracked) });
    return [pending, executor](HttpResult result) {
        if (!*pending)
            return;
        Pending taken = std::move(**pending);
        pending->reset();
        asio::post(executor, [taken = std::move(taken), result = std::move(result)]() mutable { std::move(taken.handler)(std::move(result)); });
    };
}

class CurlHttpClient final : public HttpClient {
public:
    CurlHttpClient(std::shared_ptr<ClientSettings const> settings, std::shared_ptr<Engine> engine)
        : m_settings(std::move(settings))
        , m_engine(std::move(engine))
    {
    }

    ~CurlHttpClient() override
    {
        m_engine->stop();
    }

    Task<HttpResult> perform(HttpRequest request) override
    {
        // The initiation owns what it needs, so it stays sound even when it runs after the client is gone.
        auto initiation = [settings = m_settings, engine = m_engine](auto handler, HttpRequest request) {
            auto complete = completion_for(std::move(handler));
            auto transfer = prepare_transfer(*settings, std::move(request));
            if (transfer.is_error()) {
                complete(transfer.release_error());
                return;
            }
            auto prepared = transfer.release_value();
            prepared->complete = std::move(complete);
            engine->submit(std::move(prepared));
        };
        return asio::async_initiate<decltype(asio::use_awaitable), void(HttpResult)>(std::move(initiation), asio::use_awaitable, std::move(request));
    }

private:
    std::shared_ptr<ClientSettings const> m_settings;
    std::shared_ptr<Engine> m_engine;
};

bool curl_ready()
{
    static std::once_flag once;
    static CURLcode code = CURLE_OK;
    std::call_once(once, [] { code = curl_global_init(CURL_GLOBAL_DEFAULT); });
    return code == CURLE_OK;
}

}

Result<std::shared_ptr<HttpClient>, HttpBuildFailure> HttpClient::create(HttpClientOptions options)
{
    if (!curl_ready())
        return HttpBuildFailure {};
    TlsMaterial material;
    if (options.extra_root_certificates) {
        auto roots = read_root_certificates(*options.extra_root_certificates);
        if (roots.is_error())
            return roots.release_error();
        material.extra_roots = roots.release_value();
    }
    if (options.client_identity) {
        auto identity = read_client_identity(*options.client_identity, std::move(material));
        if (identity.is_error())
            return identity.release_error();
        material = identity.release_value();
    }
    auto settings = std::make_shared<ClientSettings>();
    if (!material.extra_roots.empty() || material.client_key)
        settings->tls = std::make_shared<TlsMaterial const>(std::move(material));
    settings->options = std::move(options);

    CURLM* multi = curl_multi_init();
    if (!multi)
        return HttpBuildFailure {};
    auto engine = std::make_shared<Engine>(multi);
    // No cap on connections per host: a request queued behind one would spend its whole time-out waiting.
    if (curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, static_cast<long>(settings->options.max_idle_connections)) != CURLM_OK)
        return HttpBuildFailure {};
    engine->start();
    return std::shared_ptr<HttpClient>(std::make_shared<CurlHttpClient>(std::move(settings), std::move(engine)));
}

}
