/*
 * Checks that each way of making an AppError gives the right kind and the right text for display.
 * A table covers the named constructors with one shared test body, and three separate tests cover
 * the status of an API error and the texts taken from system error numbers.
 */
#include "foundation/error.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <ostream>

namespace velmora {
namespace {

struct DisplayCase {
    char const* name;
    // Built while the table is set up, so the test body just inspects a finished error.
    AppError error;
    AppError::Kind kind;
    char const* display;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(DisplayCase const& row, std::ostream* out)
{
    *out << row.name;
}

// The suite takes its rows from the instantiation below; a TEST_P without one runs nothing.
class DisplayTest : public testing::TestWithParam<DisplayCase> { };

TEST_P(DisplayTest, ShowsTheKindsText)
{
    auto const& row = GetParam();
    EXPECT_EQ(row.error.kind(), row.kind);
    // Compares the complete text, so a missing prefix or an extra one fails as well.
    EXPECT_EQ(row.error.display(), row.display);
}

// Some kinds show their text bare, such as Api and ReadOnly, and others put a prefix before it.
// NotConnected wraps its text instead: "s-42" becomes "session s-42 is not connected". An empty
// text still leaves the prefix with its trailing space.
INSTANTIATE_TEST_SUITE_P(EveryKind, DisplayTest,
    testing::Values(
        DisplayCase { "Api", AppError::api("Object Not Found", 404), AppError::Kind::Api, "Object Not Found" },
        DisplayCase { "Request", AppError::request("connection refused"), AppError::Kind::Request, "connection refused" },
        DisplayCase { "Amqp", AppError::amqp("channel closed"), AppError::Kind::Amqp, "AMQP: channel closed" },
        DisplayCase { "Io", AppError::io("disk full"), AppError::Kind::Io, "io error: disk full" },
        DisplayCase { "IoInvalidUtf8", AppError::io_invalid_utf8(), AppError::Kind::Io, "io error: stream did not contain valid UTF-8" },
        DisplayCase { "Secret", AppError::secret("locked"), AppError::Kind::Secret, "secret store error: locked" },
        DisplayCase { "SshTunnel", AppError::ssh_tunnel("auth failed"), AppError::Kind::SshTunnel, "ssh tunnel error: auth failed" },
        DisplayCase { "NotFound", AppError::not_found("connection profile abc"), AppError::Kind::NotFound, "not found: connection profile abc" },
        DisplayCase { "InvalidInput", AppError::invalid_input("bad colour"), AppError::Kind::InvalidInput, "invalid input: bad colour" },
        DisplayCase { "NotConnected", AppError::not_connected("s-42"), AppError::Kind::NotConnected, "session s-42 is not connected" },
        DisplayCase { "ReadOnly", AppError::read_only("This connection is read-only."), AppError::Kind::ReadOnly, "This connection is read-only." },
        DisplayCase { "MissingSecret", AppError::missing_secret("The saved password is missing."), AppError::Kind::MissingSecret, "The saved password is missing." },
        // Braces in carried text are data, never format fields.
        DisplayCase { "BracesInText", AppError::not_found("{} {0}"), AppError::Kind::NotFound, "not found: {} {0}" },
        DisplayCase { "EmptyText", AppError::amqp(""), AppError::Kind::Amqp, "AMQP: " }),
    [](auto const& info) { return std::string(info.param.name); });

TEST(AppErrorTest, ApiKeepsItsStatusButNeverShowsIt)
{
    auto const error = AppError::api("Not Found", 404);
    EXPECT_EQ(error.status(), 404);
    EXPECT_EQ(error.text(), "Not Found");
    // The message itself holds no digits, so "404" could come only from the status.
    EXPECT_EQ(error.display().find("404"), std::string::npos);
}

TEST(AppErrorTest, IoFromErrnoCarriesTheSystemsTextWithoutAnErrorNumber)
{
    auto const error = AppError::io_from_errno(ENOENT);
    EXPECT_EQ(error.kind(), AppError::Kind::Io);
    // An exact comparison, which would fail if the number of ENOENT were added to the system's
    // text.
    EXPECT_EQ(error.display(), "io error: No such file or directory");
}

TEST(AppErrorTest, IoFromAnUnknownErrnoStillHasText)
{
    // A number that the system has no message for; the text then names the number itself, so the
    // error is not left blank.
    auto const error = AppError::io_from_errno(987654);
    EXPECT_EQ(error.kind(), AppError::Kind::Io);
    EXPECT_EQ(error.display(), "io error: Unknown error 987654");
}

}
}
