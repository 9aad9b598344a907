/*
 * Tests the layer that signs parameters, posts them as a form and sorts the result into an answer,
 * a failure or a transport error. One plain test pins the signing text; the rest post to a local
 * HTTPS server and read back the headers, body, TLS name and method it recorded. The control
 * channel scripts the server's answers and the addresses its resolver gives out. Whether requests
 * go through that resolver is a process-wide switch that a failed connection turns on, so tests
 * that may touch it set it to false before they end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/urlsession/TransportSettings.h"
#include "host/urlsession/UrlSessionConfiguration.h"
#include "publisher-sdk/config/QLSdkBuildSettings.h"
#include "publisher-sdk/config/QLSdkConfig.h"
#include "publisher-sdk/network/QLDnsServer.h"
#include "publisher-sdk/network/QLNetTransporter.h"
#include "publisher-sdk/user/QLUserInfo.h"
#include "publisher-sdk/util/QLDictionaryUtils.h"
#include "publisher-sdk/util/QLStringUtils.h"
#include "tests/publisher-sdk/support/FixtureServer.h"
#include "tests/publisher-sdk/support/SdkServersTest.h"

namespace kite {
namespace sdk {
namespace {

using testing::FixtureServer;
using testing::SdkServersTest;

constexpr const char* kAppKey = SdkServersTest::kAppKey;
constexpr const char* kToken = SdkServersTest::kToken;

// Pairs are sorted by key and form-encoded: "1&2" becomes "1%262", that is "1", "%26", "2", and
// the blank in "x y" becomes a plus. The signature is the MD5 of that text with "&key=" and the
// key appended.
TEST(QLNetTransporterSigningTest, ParameterStringsAndSignatures) {
    const ValueMap parameters{{"ts", Value("1700000000")}, {"b", Value("x y")}, {"a", Value("1&2")}};
    EXPECT_EQ(QLDictionaryUtils::toHttpParameterString(Value(parameters)), "a=1%262&b=x+y&ts=1700000000");
    const std::string signature = QLStringUtils::md5Str("a=1%262&b=x+y&ts=1700000000&key=k");
    EXPECT_EQ(QLNetTransporter::signatureOf(parameters, "k"), signature);
    // signatureOf is given its key, while signParameters takes it from the configuration, so both
    // must hold the same "k" for the results to agree.
    QLSdkConfig::instance().appKey = "k";
    const ValueMap signedParameters = QLNetTransporter::signParameters(parameters, std::nullopt);
    // The signature joins the map as an ordinary pair and is sorted with the others, so it lands
    // between "b" and "ts" and not at the end.
    EXPECT_EQ(QLDictionaryUtils::toHttpParameterString(Value(signedParameters)),
              "a=1%262&b=x+y&sign=" + signature + "&ts=1700000000");
    // The type changes neither the method nor the signed text: the signature equals the one above,
    // and signType is added without being covered by it.
    const ValueMap rsa = QLNetTransporter::signParameters(parameters, std::string("rsa"));
    EXPECT_EQ(rsa.at("sign").toString(), signature);
    EXPECT_EQ(rsa.at("signType").toString(), "rsa");

    // The order goes by character code, so capital "Z" (90) precedes small "a" (97). A sort that
    // ignores case would give another text and so another signature.
    EXPECT_EQ(QLDictionaryUtils::toHttpParameterString(Value(ValueMap{{"a", Value("1")}, {"Z", Value("2")}})), "Z=2&a=1");
    // A nested map becomes the value as a parameter string of its own, sorted and encoded inside.
    // Its "=" and "&" are not encoded again on the outside.
    EXPECT_EQ(QLDictionaryUtils::toHttpParameterString(
                  Value(ValueMap{{"o", Value(ValueMap{{"y", Value("2")}, {"x", Value("a b")}})}})),
              "o=x=a+b&y=2");
    // With no parameters the signed text still starts with the separator before "key".
    EXPECT_EQ(QLNetTransporter::signatureOf(ValueMap(), "k"), QLStringUtils::md5Str("&key=k"));
    QLSdkConfig::instance().appKey.clear();
}

class QLNetTransporterTest : public testing::SdkServersTest {
protected:
    // The listener name selects which of the server's listeners is addressed, and the host is the
    // name put in the URL. The two vary separately, as the certificate and redirect tests need.
    std::string sdkUrl(const std::string& path, const char* listener = "sdk", const char* host = "sdk.kite.test") {
        return serverUrl(path, listener, host);
    }
    ValueVector requests() { return sdkRequests(); }
};

// Posts once without a player and once with one. The identity headers are present both times;
// without a player the user id is empty and the authorization holds the bare scheme.
TEST_F(QLNetTransporterTest, SignedRequestsCarryTheIdentificationHeaders) {
    Outcome anonymous = post(sdkUrl("/api/config/100"), ValueMap{{"b", Value("x y")}, {"a", Value("1&2")}});
    ASSERT_TRUE(anonymous.answer);
    EXPECT_EQ(anonymous.answer->getMap().at("ret").toInt(), 0);
    QLUserInfo::instance().setToken(std::string(kToken));
    QLUserInfo::instance().userID = "u42";
    post(sdkUrl("/api/login/100"), ValueMap{{"ts", Value("1700000000")}});
    const ValueVector recorded = requests();
    ASSERT_EQ(recorded.size(), 2u);
    for (const Value& request : recorded) {
        EXPECT_TRUE(request.getMap().at("signValid").toBool()) << request.getMap().at("path").toString();
        EXPECT_TRUE(request.getMap().at("sorted").toBool());
        const ValueMap& headers = request.getMap().at("headers").getMap();
        EXPECT_EQ(headers.at("w-sdk-app").toString(), "100");
        EXPECT_EQ(headers.at("w-sdk-ver").toString(), "3.7.0.i");
        EXPECT_EQ(headers.at("w-os").toString(), "2");
        EXPECT_EQ(headers.at("user-agent").toString(), "KiteTest/1.0");
        EXPECT_EQ(headers.at("content-type").toString(), "application/x-www-form-urlencoded");
    }
    const ValueMap& first = recorded[0].getMap().at("headers").getMap();
    // The trailing blank of "bearer " is optional white space to the server's HTTP parser.
    EXPECT_EQ(first.at("authorization").toString(), "bearer");
    EXPECT_EQ(first.at("w-sdk-uid").toString(), "");
    // The first 17 characters end just inside the "sign" key, so they show the sorted, encoded
    // pairs without depending on the signature.
    EXPECT_EQ(recorded[0].getMap().at("body").toString().substr(0, 17), "a=1%262&b=x+y&sig");
    const ValueMap& second = recorded[1].getMap().at("headers").getMap();
    EXPECT_EQ(second.at("authorization").toString(), std::string("bearer ") + kToken);
    EXPECT_EQ(second.at("w-sdk-uid").toString(), "u42");
    QLUserInfo::instance().setToken(std::nullopt);
}

// A login writes the player's identity on the main thread while earlier requests still wait
// in the queue: each request carries the identity it was sent with (and, under
// ThreadSanitizer, the queue never reads what the main thread writes).
TEST_F(QLNetTransporterTest, EachRequestCarriesTheIdentityItWasSentWith) {
    // All requests are started before the first wait, so later identities are written while
    // earlier requests may still be pending.
    constexpr int kRequests = 20;
    std::vector<std::shared_ptr<Outcome>> outcomes;
    for (int i = 0; i < kRequests; ++i) {
        const std::string n = std::to_string(i);
        // The 32 extra characters make the text longer than common string classes store in place,
        // so it lives on the heap, where a read by another thread during the assignment can show
        // up.
        QLUserInfo::instance().userID = "user-" + n + std::string(32, 'u');
        QLUserInfo::instance().setToken("token-" + n);
        QLSdkConfig::instance().appID = "app-" + n + std::string(32, 'a');
        auto outcome = std::make_shared<Outcome>();
        auto [success, failure] = blocks(outcome);
        QLNetTransporter::postByUrl(sdkUrl("/identity/" + n), ValueMap{{"n", Value(n)}}, success, failure);
        outcomes.push_back(outcome);
    }
    // The identity is wiped before any waiting starts. A request that read it late would carry the
    // empty or default values and fail the checks below.
    QLUserInfo::instance().userID = "";
    QLUserInfo::instance().setToken(std::nullopt);
    QLSdkConfig::instance().appID = "100";
    for (const auto& outcome : outcomes) EXPECT_TRUE(wait(outcome).answer);
    const ValueVector recorded = requests();
    ASSERT_EQ(recorded.size(), static_cast<size_t>(kRequests));
    for (const Value& request : recorded) {
        // Overlapping requests may arrive in any order, so the number is taken from the path,
        // "/identity/7" giving "7", and not from the position in the list.
        const std::string n = request.getMap().at("path").toString().substr(std::string("/identity/").size());
        const ValueMap& headers = request.getMap().at("headers").getMap();
        EXPECT_EQ(headers.at("w-sdk-uid").toString(), "user-" + n + std::string(32, 'u'));
        EXPECT_EQ(headers.at("authorization").toString(), "bearer token-" + n);
        EXPECT_EQ(headers.at("w-sdk-app").toString(), "app-" + n + std::string(32, 'a'));
    }
}

// What counts is the body, not the status: a 500 with JSON arrives as an answer, while a 200 with
// an empty or HTML body is a failure.
TEST_F(QLNetTransporterTest, OnlyJsonBodiesReachTheSuccessBlock) {
    scriptSdk("/api/broken", 500, "{\"ret\":1,\"msg\":\"server error\"}", "application/json");
    scriptSdk("/api/empty", 200, "", "text/plain");
    scriptSdk("/api/html", 200, "<html><body>maintenance</body></html>", "text/html");
    Outcome broken = post(sdkUrl("/api/broken"), {});
    ASSERT_TRUE(broken.answer);
    EXPECT_EQ(broken.answer->getMap().at("msg").toString(), "server error");
    for (const char* path : {"/api/empty", "/api/html"}) {
        Outcome outcome = post(sdkUrl(path), {});
        EXPECT_TRUE(outcome.failed) << path;
        // A failure without an error code means the server did answer. Transport errors carry a
        // code, so the two can be told apart.
        EXPECT_FALSE(outcome.errorCode) << path;
    }
    // The server was reached in all three cases, so nothing here may switch later requests to the
    // resolver route.
    EXPECT_FALSE(QLSdkConfig::instance().getDnsEnable());
}

TEST_F(QLNetTransporterTest, AFailedConnectionRoutesLaterRequestsThroughTheResolver) {
    // The system's route leads where nothing listens; the resolver knows the real address.
    host::TransportSettings::getShared().addHost("sdk.kite.test", "127.0.0.2");
    fixture->control("/script?host=sdk.kite.test&answer=" + FixtureServer::encode("127.0.0.1-0"));
    // The first post still uses the system's route and fails. Its failure turns the switch on, but
    // this request is not sent again by the new route.
    Outcome refused = post(sdkUrl("/api/config/100"), {});
    ASSERT_TRUE(refused.errorCode);
    EXPECT_EQ(*refused.errorCode, static_cast<int>(host::UrlErrorCode::CannotConnectToHost));
    EXPECT_TRUE(QLSdkConfig::instance().getDnsEnable());

    Outcome routed = post(sdkUrl("/api/config/100"), {{"a", Value("1")}});
    ASSERT_TRUE(routed.answer);
    const ValueVector recorded = requests();
    // A single record shows that the refused post neither arrived nor was repeated.
    ASSERT_EQ(recorded.size(), 1u);
    // The connection goes to a resolved address, yet the TLS server name and the Host header must
    // keep the real name; otherwise the certificate check and the server's choice of site would
    // work on a bare address.
    EXPECT_EQ(recorded[0].getMap().at("sni").toString(), "sdk.kite.test");
    EXPECT_EQ(recorded[0].getMap().at("headers").getMap().at("host").toString(), "sdk.kite.test");
    EXPECT_TRUE(recorded[0].getMap().at("signValid").toBool());
    QLSdkConfig::instance().setDnsEnable(false);
}

// The listener's certificate does not match the requested host, so the handshake fails before the
// request is written and the server records nothing.
TEST_F(QLNetTransporterTest, ACertificateForAnotherNameFails) {
    Outcome outcome = post(sdkUrl("/api/config/100", "wrongName"), {});
    ASSERT_TRUE(outcome.errorCode);
    EXPECT_TRUE(requests().empty());
    QLSdkConfig::instance().setDnsEnable(false);
}

TEST_F(QLNetTransporterTest, ARoutedPostThatIsRedirectedArrivesAsGetAtTheNewHost) {
    // The route is switched on by hand, with no failed request first. Both names need a resolver
    // answer, because the redirect leads from one host to the other.
    QLSdkConfig::instance().setDnsEnable(true);
    fixture->control("/script?host=sdk.kite.test&answer=" + FixtureServer::encode("127.0.0.1-0"));
    fixture->control("/script?host=uc.kite.test&answer=" + FixtureServer::encode("127.0.0.1-0"));
    scriptSdk("/api/old", 302, "", "text/plain", sdkUrl("/api/new", "sdk", "uc.kite.test"));
    Outcome outcome = post(sdkUrl("/api/old"), {{"a", Value("1")}});
    ASSERT_TRUE(outcome.answer);
    const ValueVector recorded = requests();
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].getMap().at("method").toString(), "POST");
    // After a 302 the post becomes a GET without a body, as browsers do it. The server name and
    // the Host header must follow to the new host, not stay with the old one.
    const ValueMap& redirected = recorded[1].getMap();
    EXPECT_EQ(redirected.at("method").toString(), "GET");
    EXPECT_EQ(redirected.at("path").toString(), "/api/new");
    EXPECT_EQ(redirected.at("body").toString(), "");
    EXPECT_EQ(redirected.at("sni").toString(), "uc.kite.test");
    EXPECT_EQ(redirected.at("headers").getMap().at("host").toString(), "uc.kite.test");
    QLSdkConfig::instance().setDnsEnable(false);
}

// The answer redirects to its own path by a relative location, which has to be resolved against
// the current URL.
TEST_F(QLNetTransporterTest, EndlessRedirectsStopAfterSixteen) {
    QLSdkConfig::instance().setDnsEnable(true);
    fixture->control("/script?host=sdk.kite.test&answer=" + FixtureServer::encode("127.0.0.1-0"));
    scriptSdk("/api/loop", 302, "", "text/plain", "/api/loop");
    Outcome outcome = post(sdkUrl("/api/loop"), {});
    ASSERT_TRUE(outcome.errorCode);
    EXPECT_EQ(*outcome.errorCode, static_cast<int>(host::UrlErrorCode::TooManyRedirects));
    // The first request and sixteen followed redirects make 17; the redirect in the last answer
    // raises the error.
    EXPECT_EQ(requests().size(), 17u);
    QLSdkConfig::instance().setDnsEnable(false);
}

// The token is sent as header and parameter and comes back in an HTML answer, all on the resolver
// route, so request, routing and answer handling are covered by the search.
TEST_F(QLNetTransporterTest, NoSecretReachesTheLog) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    QLUserInfo& user = QLUserInfo::instance();
    user.setToken(std::string(kToken));
    user.setGamePwd(std::string("passw0rd"));
    QLSdkConfig::instance().setDnsEnable(true);
    fixture->control("/script?host=sdk.kite.test&answer=" + FixtureServer::encode("127.0.0.1-0"));
    post(sdkUrl("/api/login/100"), {{"pwd", Value(user.getGamePwd())}, {"token", Value(kToken)}});
    scriptSdk("/api/html", 200, "<html>" + std::string(kToken) + "</html>", "text/html");
    post(sdkUrl("/api/html"), {{"pwd", Value(user.getGamePwd())}});
    user.description();
    // Both captures end here, so everything that might print a secret has to run earlier.
    const std::string log = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    for (const std::string& secret : {std::string(kToken), std::string(kAppKey), QLStringUtils::md5Str("passw0rd")}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    }
    // Both posts must have reached the server, or the search above would prove nothing.
    EXPECT_EQ(requests().size(), 2u);
    user.setToken(std::nullopt);
    user.setGamePwd(std::nullopt);
    QLSdkConfig::instance().setDnsEnable(false);
}

// 200, no length, 64 KiB chunks for ever: the bytes keep the idle time-out away, so the
// answer's bound must end it, soon after the small answers the SDK expects.
TEST_F(QLNetTransporterTest, AnAnswerThatNeverEndsFailsAsTooLarge) {
    fixture->control("/sdk-script?path=/api/endless&endless=1");
    Outcome outcome = post(sdkUrl("/api/endless"), {});
    ASSERT_TRUE(outcome.errorCode);
    EXPECT_EQ(*outcome.errorCode, static_cast<int>(host::UrlErrorCode::DataLengthExceedsMaximum));
    const Value sent = fixture->controlJson("/endless-sent");
    // The type and size are checked first, because the entry is read by index. The limit of 32 MiB
    // equals 512 of the 64 KiB chunks.
    ASSERT_EQ(sent.getType(), Value::Type::VECTOR);
    ASSERT_EQ(sent.getVector().size(), 1u);
    // What the sockets hold on the way comes on top of the bound itself.
    EXPECT_LT(sent.getVector()[0].toDouble(), 32.0 * 1024 * 1024);
    QLSdkConfig::instance().setDnsEnable(false);
}

// A name that the transport settings do not list fails as an unknown host, so a test cannot reach
// a real network by mistake.
TEST_F(QLNetTransporterTest, NamesOutsideTheHostTableAreNotLookedUp) {
    Outcome outcome = post("https://elsewhere.kite.test/api", {});
    ASSERT_TRUE(outcome.errorCode);
    EXPECT_EQ(*outcome.errorCode, static_cast<int>(host::UrlErrorCode::CannotFindHost));
    QLSdkConfig::instance().setDnsEnable(false);
}

}  // namespace
}  // namespace sdk
}  // namespace kite
