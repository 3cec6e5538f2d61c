#pragma once
// The program-wide error of every command and the display text the interface shows for it.

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

class AppError {
public:
    // The order is fixed: it is the order in which the kinds are documented and shown.
    enum class Kind { Api, Request, Amqp, Io, Secret, SshTunnel, NotFound, InvalidInput, NotConnected, ReadOnly, MissingSecret };

    static AppError api(std::string message, std::uint16_t status);
    static AppError request(std::string text);
    static AppError amqp(std::string text);
    // An operating-system error, shown with the system's own text for the error number.
    static AppError io_from_errno(int error_number);
    // An I/O failure that has no error number, such as a file that is not UTF-8 text.
    static AppError io(std::string text);
    // The I/O failure of reading a file as text when its bytes are not UTF-8.
    static AppError io_invalid_utf8();
    static AppError secret(std::string text);
    static AppError ssh_tunnel(std::string text);
    static AppError not_found(std::string text);
    static AppError invalid_input(std::string text);
    static AppError not_connected(std::string session_id);
    static AppError read_only(std::string text);
    static AppError missing_secret(std::string text);

    Kind kind() const { return m_kind; }
    // The carried text: the message, the text, the OS error text, or the session id.
    std::string const& text() const { return m_text; }
    // The HTTP status of an `Api` error; zero for every other kind.
    std::uint16_t status() const { return m_status; }

    // The whole message the interface shows.
    std::string display() const;

private:
    AppError(Kind kind, std::string text, std::uint16_t status = 0);

    Kind m_kind;
    std::string m_text;
    std::uint16_t m_status { 0 };
};

}
