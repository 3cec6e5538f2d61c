/*
 * Builds errors through named factories, which fix the kind and move the text in, and turns them
 * into messages for the interface. The stored text stays bare: display() adds the wording for the
 * kind each time it is called, so it can differ from text(). System errors are the exception in
 * how they start, as their text is looked up from the error number at creation and no longer
 * depends on errno.
 */
#include "foundation/error.h"

#include <cstring>
#include <fmt/format.h>
#include <utility>

namespace velmora {

namespace {

// strerror_r comes in two shapes: the GNU one returns the text (which may or may not be in the buffer),
// the XSI one returns a status and always fills the buffer. Overloading on the return type picks the right one.
[[maybe_unused]] std::string strerror_text(char const* text, char const*, int)
{
    return text;
}

// The overload that does not match the C library's strerror_r is never called, hence the attribute
// on both.
[[maybe_unused]] std::string strerror_text(int status, char const* buffer, int error_number)
{
    // After a failed lookup the buffer is not relied on; the number itself is shown instead.
    if (status != 0)
        return fmt::format("Unknown error {}", error_number);
    return buffer;
}

std::string os_error_text(int error_number)
{
    // The text may point into this local buffer, so both overloads return a std::string, which
    // copies it before the buffer goes away.
    char buffer[256] = {};
    return strerror_text(strerror_r(error_number, buffer, sizeof(buffer)), buffer, error_number);
}

}

AppError::AppError(Kind kind, std::string text, std::uint16_t status)
    : m_kind(kind)
    , m_text(std::move(text))
    , m_status(status)
{
}

// The one factory that passes a status; the others leave it to the constructor's default of zero.
AppError AppError::api(std::string message, std::uint16_t status) { return AppError(Kind::Api, std::move(message), status); }
AppError AppError::request(std::string text) { return AppError(Kind::Request, std::move(text)); }
AppError AppError::amqp(std::string text) { return AppError(Kind::Amqp, std::move(text)); }
AppError AppError::io_from_errno(int error_number) { return AppError(Kind::Io, os_error_text(error_number)); }
AppError AppError::io(std::string text) { return AppError(Kind::Io, std::move(text)); }
AppError AppError::io_invalid_utf8() { return AppError(Kind::Io, "stream did not contain valid UTF-8"); }
AppError AppError::secret(std::string text) { return AppError(Kind::Secret, std::move(text)); }
AppError AppError::ssh_tunnel(std::string text) { return AppError(Kind::SshTunnel, std::move(text)); }
AppError AppError::not_found(std::string text) { return AppError(Kind::NotFound, std::move(text)); }
AppError AppError::invalid_input(std::string text) { return AppError(Kind::InvalidInput, std::move(text)); }
// Carries just the session id, and display() builds the sentence around it: "a1" becomes "session
// a1 is not connected".
AppError AppError::not_connected(std::string session_id) { return AppError(Kind::NotConnected, std::move(session_id)); }
AppError AppError::read_only(std::string text) { return AppError(Kind::ReadOnly, std::move(text)); }
AppError AppError::missing_secret(std::string text) { return AppError(Kind::MissingSecret, std::move(text)); }

std::string AppError::display() const
{
    // Without a default label, the compiler can warn when a new kind has no case here.
    switch (m_kind) {
    case Kind::Api:
    case Kind::Request:
    case Kind::ReadOnly:
    case Kind::MissingSecret:
        return m_text;
    case Kind::Amqp:
        return fmt::format("AMQP: {}", m_text);
    case Kind::Io:
        return fmt::format("io error: {}", m_text);
    case Kind::Secret:
        return fmt::format("secret store error: {}", m_text);
    case Kind::SshTunnel:
        return fmt::format("ssh tunnel error: {}", m_text);
    case Kind::NotFound:
        return fmt::format("not found: {}", m_text);
    case Kind::InvalidInput:
        return fmt::format("invalid input: {}", m_text);
    case Kind::NotConnected:
        return fmt::format("session {} is not connected", m_text);
    }
    // Only reachable with a kind outside the enumeration; showing the carried text beats undefined behaviour.
    return m_text;
}

}
