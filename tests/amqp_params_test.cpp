/*
 * Checks how amqp_params turns a BrokerSession into optional AMQP connection parameters. Each test
 * fills a session in memory and runs the coroutine to its end through the fixture's runtime. The
 * result takes one of three shapes: an error, a success holding nothing, or a success holding
 * parameters. The OAuth tests start a test issuer first and use its token counts to check when a
 * token is requested.
 */
#include "rmq/amqp/amqp_params.h"

#include "support/oauth_issuer.h"

#include <gtest/gtest.h>

#include <memory>

namespace velmora {
namespace {

using test_support::OAuthIssuer;

// A complete set of password inputs with TLS on; tests override fields to get other kinds of
// session. The certificate and key texts are not real PEM, which is enough because the tests only
// compare them for equality.
AmqpInputs tls_inputs()
{
    AmqpInputs inputs;
    inputs.host = "rabbit.example";
    inputs.port = 5671;
    inputs.user_name = "velmora-admin";
    inputs.password = "s3cret";
    inputs.tls = true;
    inputs.ca_certificates = "-----BEGIN CERTIFICATE-----\nCA\n-----END CERTIFICATE-----\n";
    inputs.client_identity = std::pair<std::string, std::string>("CERT PEM", "KEY PEM");
    return inputs;
}

class AmqpParamsTest : public ::testing::Test {
protected:
    // Blocks the test thread until the coroutine finishes, so the session passed by reference
    // outlives the task that reads it.
    Result<std::optional<AmqpParams>> params_of(BrokerSession& session) { return run_task_blocking(runtime, amqp_params(session)); }

    AsyncRuntime runtime { 2 };
};

TEST_F(AmqpParamsTest, ASessionWithoutAmqpInputsHasNone)
{
    // The credentials on the session itself do not count: with the amqp member unset the answer is
    // a success holding nothing, not an error.
    BrokerSession session;
    session.user_name = "velmora-admin";
    session.password = "s3cret";
    auto params = params_of(session);
    ASSERT_FALSE(params.is_error());
    EXPECT_FALSE(params.value().has_value());
}

TEST_F(AmqpParamsTest, PasswordSessionsCopyTheirInputs)
{
    BrokerSession session;
    session.amqp = tls_inputs();
    auto params = params_of(session);
    ASSERT_FALSE(params.is_error());
    ASSERT_TRUE(params.value().has_value());
    auto const& value = *params.value();
    EXPECT_EQ(value.host, "rabbit.example");
    EXPECT_EQ(value.port, 5671);
    EXPECT_EQ(value.user, "velmora-admin");
    EXPECT_EQ(value.password, "s3cret");
    EXPECT_TRUE(value.tls);
    EXPECT_FALSE(value.external_login);
    EXPECT_EQ(value.ca_certificates, session.amqp->ca_certificates);
    EXPECT_EQ(value.client_identity, session.amqp->client_identity);
}

TEST_F(AmqpParamsTest, CertificateSessionsLogInExternallyWithAnEmptyPassword)
{
    BrokerSession session;
    session.certificate_login = true;
    auto inputs = tls_inputs();
    inputs.user_name = "velmora-cert";
    inputs.password = "";
    inputs.external_login = true;
    session.amqp = inputs;
    auto params = params_of(session);
    ASSERT_FALSE(params.is_error());
    ASSERT_TRUE(params.value().has_value());
    EXPECT_TRUE(params.value()->external_login);
    EXPECT_EQ(params.value()->password, "");
    EXPECT_EQ(params.value()->user, "velmora-cert");
}

TEST_F(AmqpParamsTest, OAuthSessionsLogInAsVelmoraWithTheCachedToken)
{
    OAuthIssuer issuer;
    ASSERT_TRUE(issuer.started());
    BrokerSession session;
    session.amqp = tls_inputs();
    session.token_source = test_support::test_token_source(issuer.issuer("amqp"));
    // Both calls share one session, so the second must find the token the first one cached; the
    // issuer's count of 1 below confirms it.
    auto first = params_of(session);
    auto second = params_of(session);
    ASSERT_FALSE(first.is_error()) << first.error().display();
    ASSERT_FALSE(second.is_error()) << second.error().display();
    ASSERT_TRUE(first.value().has_value());
    // The login replaces "velmora-admin" and "s3cret" from tls_inputs, while the host still comes
    // from those inputs.
    EXPECT_EQ(first.value()->user, "velmora");
    EXPECT_EQ(first.value()->password, session.token_source->cache.access_token);
    EXPECT_FALSE(first.value()->password.empty());
    EXPECT_EQ(second.value()->password, first.value()->password);
    EXPECT_EQ(first.value()->host, "rabbit.example");
    EXPECT_EQ(issuer.token_count("amqp"), 1u);
}

TEST_F(AmqpParamsTest, AnIssuerRefusingTheClientIsTheFailure)
{
    OAuthIssuer issuer;
    ASSERT_TRUE(issuer.started());
    BrokerSession session;
    session.amqp = tls_inputs();
    session.token_source = test_support::test_token_source(issuer.issuer("amqp-refused,token=400_described"));
    auto params = params_of(session);
    ASSERT_TRUE(params.is_error());
    // The stored password is no fallback: when the issuer refuses, the whole call fails and the
    // error keeps the issuer's status.
    EXPECT_EQ(params.error().kind(), AppError::Kind::Api);
    EXPECT_EQ(params.error().status(), 400);
    EXPECT_EQ(params.error().display(), "The OAuth 2 issuer refused the client: the client secret is wrong");
}

TEST_F(AmqpParamsTest, AnOAuthSessionWithoutAmqpAsksForNoToken)
{
    OAuthIssuer issuer;
    ASSERT_TRUE(issuer.started());
    BrokerSession session;
    // With a token source but no AMQP inputs, a count of 0 shows that the inputs are checked
    // before any token is requested.
    session.token_source = test_support::test_token_source(issuer.issuer("no-amqp"));
    auto params = params_of(session);
    ASSERT_FALSE(params.is_error());
    EXPECT_FALSE(params.value().has_value());
    EXPECT_EQ(issuer.token_count("no-amqp"), 0u);
}

}
}
