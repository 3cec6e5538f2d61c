/*
 * Checks how the secret_backend_info command turns the secrets_in_file flag into its JSON answer,
 * for both values of the flag. Each row asks twice on the same AppState, first by calling the
 * function directly and then through dispatch_command with a recording responder, and both must
 * give the same text. The log capture is opened first, so it covers both calls.
 */
#include "commands/secret_backend_command.h"

#include "commands/dispatch.h"
#include "foundation/json/writer.h"
#include "support/fake_app.h"

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test_support;

namespace {

// Answered inline, on the calling thread, from the flag start-up set; it never fails and logs nothing.
TEST(SecretBackendCommandTest, AnswersTheBackendAndItsWarningInline)
{
    struct Row {
        bool secrets_in_file;
        std::string answer;
    };
    Row const rows[] = {
        { false, R"({"backend":"keyring","warning":null})" },
        { true, R"({"backend":"encrypted_file","warning":"No OS keychain was found (common on headless Linux). )"
                R"(Secrets are encrypted at rest on disk instead, which is less secure than a real system keychain."})" },
    };
    for (auto const& row : rows) {
        LogCapture log;
        auto state = std::make_shared<AppState>();
        state->secrets_in_file = row.secrets_in_file;
        EXPECT_EQ(write_json(secret_backend_info(*state)), row.answer);

        FakeApp app { nullptr, 1 };
        StateRegistry registry { state, std::make_shared<SidebarLayoutStore>() };
        auto responder = std::make_shared<RecordingResponder>();
        // Arguments are not read: anything given is ignored.
        Invocation invocation { "secret_backend_info", JsonValue::object({ { "unused", 1 } }), responder };
        ASSERT_TRUE(dispatch_command(app, registry, invocation));
        // Counted before wait() is called, because waiting would hide an answer that came later
        // from another thread.
        ASSERT_EQ(responder->answer_count(), 1u) << "answered before dispatch returned";
        auto answer = responder->wait();
        EXPECT_EQ(answer->kind, Answer::Kind::Resolved);
        EXPECT_EQ(write_json(answer->value), row.answer);
        EXPECT_TRUE(log.lines().empty());
    }
}

}
