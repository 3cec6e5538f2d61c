#pragma once
// Our own OAuth 2 issuer (tests/tools/oauth_server.py) as a child process of one test: each scenario is an
// issuer URL of its own on it, and the log of a scenario tells what reached the issuer.

#include "foundation/json/reader.h"
#include "foundation/json/value.h"
#include "rmq/management/token_source.h"
#include "support/child_process.h"
#include "support/loopback_http_stub.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace velmora::test_support {

// Sends "GET {path}" to 127.0.0.1 at `port` and answers the body, or nothing when no whole answer came back.
inline std::optional<std::string> loopback_get(std::uint16_t port, std::string_view path)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        auto const request = fmt::format("GET {} HTTP/1.0\r\nhost: 127.0.0.1\r\n\r\n", path);
        if (::write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
            char buffer[4096];
            while (true) {
                pollfd readable { fd, POLLIN, 0 };
                if (::poll(&readable, 1, child_silence_limit_ms) <= 0)
                    break;
                auto const count = ::read(fd, buffer, sizeof buffer);
                if (count <= 0)
                    break;
                answer.append(buffer, static_cast<std::size_t>(count));
            }
        }
    }
    ::close(fd);
    auto const head_end = answer.find("\r\n\r\n");
    if (head_end == std::string::npos)
        return std::nullopt;
    return answer.substr(head_end + 4);
}

class OAuthIssuer {
public:
    // With a signing key the tokens are JWTs a broker can check; without one they are opaque texts.
    explicit OAuthIssuer(std::optional<std::string> signing_key_path = std::nullopt)
    {
        // Debian's python3: the one with the system's `cryptography` package.
        std::vector<std::string> arguments { "/usr/bin/python3", VELMORA_SOURCE_DIR "/tests/tools/oauth_server.py" };
        if (signing_key_path) {
            arguments.push_back("--signing-key");
            arguments.push_back(*signing_key_path);
        }
        m_child = spawn_child(arguments, { "PATH=/usr/bin:/bin" }, false);
        if (m_child.pid < 0)
            return;
        std::string line;
        while (line.find('\n') == std::string::npos) {
            pollfd readable { m_child.output, POLLIN, 0 };
            if (::poll(&readable, 1, child_silence_limit_ms) <= 0)
                return;
            char buffer[64];
            auto const count = ::read(m_child.output, buffer, sizeof buffer);
            if (count <= 0)
                return;
            line.append(buffer, static_cast<std::size_t>(count));
        }
        m_port = static_cast<std::uint16_t>(std::stoul(line));
    }

    ~OAuthIssuer()
    {
        // Closing its standard input is the server's signal to stop.
        for (int fd : { m_child.input, m_child.output }) {
            if (fd >= 0)
                ::close(fd);
        }
        reap_child(m_child.pid, false);
    }

    OAuthIssuer(OAuthIssuer const&) = delete;
    OAuthIssuer& operator=(OAuthIssuer const&) = delete;

    bool started() const { return m_port != 0; }
    std::uint16_t port() const { return m_port; }

    // The issuer URL of a scenario, e.g. "t1,discovery=404,token=401" (see oauth_server.py).
    std::string issuer(std::string_view scenario) const { return fmt::format("http://127.0.0.1:{}/{}", m_port, scenario); }

    // What the scenario saw: counts, paths, the last form body and the last token request's headers.
    JsonValue log(std::string_view scenario) const
    {
        auto body = loopback_get(m_port, fmt::format("/_log/{}", scenario));
        if (!body)
            return JsonValue();
        auto parsed = parse_json(*body);
        return parsed.is_error() ? JsonValue() : parsed.release_value();
    }

    std::uint64_t discovery_count(std::string_view scenario) const { return count(scenario, "discovery"); }
    std::uint64_t token_count(std::string_view scenario) const { return count(scenario, "token"); }

private:
    std::uint64_t count(std::string_view scenario, std::string_view key) const
    {
        auto const log_value = log(scenario);
        if (!log_value.is_object())
            return ~std::uint64_t { 0 };
        auto const* value = log_value.as_object().find(key);
        return value && value->is_number() ? value->as_number().as_unsigned().value_or(0) : ~std::uint64_t { 0 };
    }

    Child m_child;
    std::uint16_t m_port { 0 };
};

// A token source of the test client "velmora-client" (secret "s3cret") for the issuer, with the session's usual
// OAuth 2 client unless the test brings its own.
inline std::shared_ptr<TokenSource> test_token_source(std::string issuer_url, std::shared_ptr<HttpClient> http = nullptr)
{
    auto source = std::make_shared<TokenSource>();
    source->issuer = std::move(issuer_url);
    source->client_id = "velmora-client";
    source->client_secret = "s3cret";
    if (!http) {
        auto client = make_oauth_http_client(ProxySettings {});
        EXPECT_FALSE(client.is_error());
        if (!client.is_error())
            http = client.release_value();
    }
    source->http = std::move(http);
    return source;
}

}
