/*
 * Runs the user centre requests against the fixture's server and checks both directions. call()
 * hands a request its success and failure callbacks and returns the Outcome; lastRequest() and
 * bodyOf() then show what the server recorded. Some tests script an unusual answer or redirect the
 * host to reach the refusal and error paths. User record and SDK configuration are process-wide
 * singletons, so whatever a test changes in them has to be put back.
 */
#include <gtest/gtest.h>

#include "foundation/Base64.h"
#include "foundation/image/Image.h"
#include "host/urlsession/TransportSettings.h"
#include "publisher-sdk/config/QLSdkConfig.h"
#include "publisher-sdk/usercenter/QLFeedAnswerInfo.h"
#include "publisher-sdk/usercenter/QLFeedQuestionInfo.h"
#include "publisher-sdk/usercenter/QLUserCenterNet.h"
#include "publisher-sdk/user/QLUserInfo.h"
#include "publisher-sdk/util/QLStringUtils.h"
#include "tests/publisher-sdk/support/SdkServersTest.h"

namespace kite {
namespace sdk {
namespace {

class QLUserCenterNetTest : public testing::SdkServersTest {
protected:
    // These two fields are set by the feedback test to override the values in the request header.
    // Left in place, they would change the header that later tests send.
    void TearDown() override {
        QLUserInfo& user = QLUserInfo::instance();
        user.zoneId.clear();
        user.roleLevel.clear();
        SdkServersTest::TearDown();
    }

    // Gives an empty map when nothing was recorded, because back() on an empty vector is
    // undefined. The map is returned by value, as the recorded list ends with this function.
    ValueMap lastRequest() {
        const ValueVector recorded = userCentreRequests();
        return recorded.empty() ? ValueMap() : recorded.back().getMap();
    }

    // A body that was not a JSON object gives an empty map. The \"json\" entry itself must exist
    // in the record, whatever its type.
    static ValueMap bodyOf(const ValueMap& request) {
        const Value& json = request.at("json");
        return json.getType() == Value::Type::MAP ? json.getMap() : ValueMap();
    }
};

TEST_F(QLUserCenterNetTest, FeedbackCarriesTheHeaderAndIsSignedOverItsRawBytes) {
    // Line break, double blank, quotes and non-ASCII characters are all things that a second
    // serialisation or a trimming step could alter, which would break the signature.
    const std::string content = "Line one\nwith  blanks, \"quotes\" and 反馈";
    Outcome outcome = call([&](auto s, auto f) {
        QLUserCenterNet::sendFeedBackInfo(content, std::vector<std::string>{"https://uc.kite.test/pictures/0.jpg"}, s, f);
    });
    ASSERT_TRUE(outcome.answer);
    EXPECT_EQ(outcome.answer->getMap().at("code").toInt(), 0);
    const ValueMap request = lastRequest();
    EXPECT_EQ(request.at("path").toString(), "/sdk/feedback/add");
    EXPECT_EQ(request.at("method").toString(), "POST");
    EXPECT_TRUE(request.at("signValid").toBool());
    const std::string body = request.at("body").toString();
    // The signature is the MD5 of the exact body followed by \"&key=\" and the shared key. It is
    // recomputed from the received bytes, so the body must not be rebuilt or reformatted between
    // signing and sending.
    EXPECT_EQ(request.at("query").toString(), "?sign=" + QLStringUtils::md5Str(body + "&key=" + kUserCentreKey));
    EXPECT_EQ(body.find('\n'), std::string::npos) << "compact JSON keeps line breaks escaped";
    const ValueMap& headers = request.at("headers").getMap();
    EXPECT_EQ(headers.at("content-type").toString(), "application/x-www-form-urlencoded");
    for (const char* absent : {"authorization", "w-sdk-app", "w-sdk-ver", "w-sdk-uid", "w-os"}) {
        EXPECT_EQ(headers.count(absent), 0u) << absent;
    }
    const ValueMap sent = bodyOf(request);
    EXPECT_EQ(sent.at("content").toString(), content);
    ASSERT_EQ(sent.at("images").getVector().size(), 1u);
    const ValueMap& header = sent.at("header").getMap();
    const std::pair<const char*, const char*> expected[] = {
        {"app_id", "100"}, {"channel_id", "7"},     {"open_id", ""},    {"zone_id", "1"},       {"zone_name", "2"},
        {"role_id", "3"},  {"role_name", "4"},      {"account", ""},    {"os_type", "IOS"},     {"sdk_version", "3.7.0.i"},
        {"level", "5"},    {"vip_level", "6"},      {"register_time", "7"}, {"amount", "8"},
    };
    // The size catches a field too many; the loop below catches a missing or wrong one.
    EXPECT_EQ(header.size(), 14u);
    for (const auto& row : expected) EXPECT_EQ(header.at(row.first).toString(), row.second) << row.first;

    // Once the user record holds a zone and a level, they take the place of the \"1\" and \"5\"
    // seen above.
    QLUserInfo::instance().zoneId = "z9";
    QLUserInfo::instance().roleLevel = "42";
    // Absent content and pictures still send their keys, as empty text and an empty array, so the
    // server finds the same shape in both cases.
    call([](auto s, auto f) { QLUserCenterNet::sendFeedBackInfo(std::nullopt, std::nullopt, s, f); });
    const ValueMap bare = bodyOf(lastRequest());
    EXPECT_EQ(bare.at("content").toString(), "");
    EXPECT_EQ(bare.at("images").getType(), Value::Type::VECTOR);
    EXPECT_TRUE(bare.at("images").getVector().empty());
    EXPECT_EQ(bare.at("header").getMap().at("zone_id").toString(), "z9");
    EXPECT_EQ(bare.at("header").getMap().at("level").toString(), "42");
}

TEST_F(QLUserCenterNetTest, ListsAndDetailsFillTheFeedbackRecords) {
    Outcome list = call([](auto s, auto f) { QLUserCenterNet::getFeedListWithPageNum(1, s, f); });
    const ValueMap listBody = bodyOf(lastRequest());
    // The page number is passed as a number but travels as text, as the type check insists.
    EXPECT_EQ(listBody.at("current_page").getType(), Value::Type::STRING);
    EXPECT_EQ(listBody.at("current_page").toString(), "1");
    EXPECT_EQ(listBody.at("page_size").toString(), "10");
    EXPECT_EQ(listBody.count("header"), 1u);
    ASSERT_TRUE(list.answer);
    QLFeedQuestionInfo question;
    // The records sit under data.list; fill() takes one element's map, not the whole answer.
    question.fill(list.answer->getMap().at("data").getMap().at("list").getVector().at(0).getMap());
    EXPECT_EQ(question.feedId, 11);
    EXPECT_EQ(question.content, "Where is my order?");
    EXPECT_EQ(question.created_at, "2024-05-01 10:00");
    EXPECT_EQ(question.has_unread, 1);
    ASSERT_EQ(question.images.size(), 1u);
    EXPECT_EQ(question.images[0].toString(), "https://uc.kite.test/pictures/1.jpg");
    EXPECT_TRUE(question.copy()->isEqual(question));

    // Uses the id just read from the list, as a caller opening an entry would. Unlike the page
    // number it must not be sent as text, which the type check below verifies.
    Outcome detail = call([&](auto s, auto f) { QLUserCenterNet::getFeedInfoDetailWithQuestionId(question.feedId, s, f); });
    const Value id = bodyOf(lastRequest()).at("question_id");
    EXPECT_NE(id.getType(), Value::Type::STRING);
    EXPECT_EQ(id.toInt(), 11);
    ASSERT_TRUE(detail.answer);
    QLFeedAnswerInfo answer;
    answer.fill(detail.answer->getMap().at("data").getMap().at("answer").getVector().at(0).getMap());
    EXPECT_EQ(answer.feedId, 21);
    EXPECT_EQ(answer.content, "It is on its way.");

    // Without an id the request still goes out, and its \"question_id\" reads as empty text.
    call([](auto s, auto f) { QLUserCenterNet::getFeedInfoDetailWithQuestionId(std::nullopt, s, f); });
    EXPECT_EQ(bodyOf(lastRequest()).at("question_id").toString(), "");

    Outcome centre = call([](auto s, auto f) { QLUserCenterNet::getCenterInfo(s, f); });
    const ValueMap centreBody = bodyOf(lastRequest());
    EXPECT_EQ(centreBody.size(), 2u);
    EXPECT_EQ(centreBody.at("app_id").toString(), "100");
    ASSERT_TRUE(centre.answer);
    EXPECT_EQ(centre.answer->getMap().at("data").getMap().at("feedback").getMap().at("has_unread").toInt(), 1);
}

TEST_F(QLUserCenterNetTest, PicturesTravelAsLowQualityJpegInOrder) {
    // Even without pictures a request is sent, with an empty array. Uploads do not carry the
    // common header that feedback and list requests have.
    call([](auto s, auto f) { QLUserCenterNet::uploadPictures({}, s, f); });
    const ValueMap none = bodyOf(lastRequest());
    ASSERT_EQ(none.at("fds").getType(), Value::Type::VECTOR);
    EXPECT_TRUE(none.at("fds").getVector().empty());
    EXPECT_EQ(none.count("header"), 0u);

    // 16 by 16 pixels of four bytes each, 1024 bytes in all, every one set to 200.
    std::vector<unsigned char> pixels(16 * 16 * 4, 200);
    Image picture;
    ASSERT_TRUE(picture.initWithRGBAData(pixels.data(), static_cast<int64_t>(pixels.size()), 16, 16, 8, false));
    Image empty;
    // The second image has no pixels. It must keep its place as an entry with empty data; dropping
    // it would shift the positions of any pictures behind it.
    Outcome outcome = call([&](auto s, auto f) { QLUserCenterNet::uploadPictures({&picture, &empty}, s, f); });
    const ValueVector fds = bodyOf(lastRequest()).at("fds").getVector();
    ASSERT_EQ(fds.size(), 2u);
    const std::string data = fds[0].getMap().at("data").toString();
    EXPECT_EQ(fds[0].getMap().at("type").toString(), "jpg");
    EXPECT_EQ(data.find('\n'), std::string::npos);
    // The decoder allocates the buffer and the caller releases it with free(). The length is
    // checked before the first two bytes are read; FF D8 is the marker that opens every JPEG
    // stream.
    unsigned char* jpeg = nullptr;
    const int length = base64DecodeAlloc(reinterpret_cast<const unsigned char*>(data.data()),
                                         static_cast<unsigned int>(data.size()), &jpeg);
    ASSERT_GT(length, 2);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    free(jpeg);
    EXPECT_EQ(fds[1].getMap().at("data").toString(), "");
    ASSERT_TRUE(outcome.answer);
    EXPECT_EQ(outcome.answer->getMap().at("data").getMap().at("urls").getVector().size(), 2u);
}

TEST_F(QLUserCenterNetTest, RefusalsSucceedAndOnlyJsonAnswersAreParsed) {
    // A refusal arrives with HTTP status 200 and a non-zero code. It goes to the success callback,
    // so callers have to look at \"code\" themselves.
    scriptUserCentre("/sdk/feedback/list", 200, "{\"code\":1,\"msg\":\"too often\",\"data\":{}}", "application/json");
    Outcome refused = call([](auto s, auto f) { QLUserCenterNet::getFeedListWithPageNum(2, s, f); });
    ASSERT_TRUE(refused.answer);
    EXPECT_EQ(refused.answer->getMap().at("code").toInt(), 1);
    EXPECT_EQ(refused.answer->getMap().at("msg").toString(), "too often");

    // The server was reached but its answer is not JSON: the request fails without an error code,
    // and HTTP DNS stays off. Only the transport error in the next test turns it on.
    scriptUserCentre("/sdk/user/center", 502, "<html><body>bad gateway</body></html>", "text/html");
    Outcome page = call([](auto s, auto f) { QLUserCenterNet::getCenterInfo(s, f); });
    EXPECT_TRUE(page.failed);
    EXPECT_FALSE(page.errorCode);
    EXPECT_FALSE(QLSdkConfig::instance().getDnsEnable());

    bool called = false;
    QLNetTransporter::userCenterPostByUrl(
        QLUserCenterNet::addressOf("/sdk/user/center"), std::nullopt, [&](const Value&) { called = true; },
        [&](const host::UrlError*) { called = true; });
    // Lets pending work run before the check, so that a late callback would be noticed. With no
    // parameters neither callback runs and nothing is sent; the two recorded requests are the ones
    // made above.
    pump().settle();
    EXPECT_FALSE(called);
    EXPECT_EQ(userCentreRequests().size(), 2u);
}

TEST_F(QLUserCenterNetTest, ATransportErrorTurnsHttpDnsOn) {
    // Points the host name at a loopback address that refuses the connection, so the failure
    // happens before any HTTP exchange and the server records nothing.
    host::TransportSettings::getShared().addHost("uc.kite.test", "127.0.0.2");
    Outcome outcome = call([](auto s, auto f) { QLUserCenterNet::getCenterInfo(s, f); });
    ASSERT_TRUE(outcome.errorCode);
    EXPECT_EQ(*outcome.errorCode, static_cast<int>(host::UrlErrorCode::CannotConnectToHost));
    EXPECT_TRUE(QLSdkConfig::instance().getDnsEnable());
    EXPECT_TRUE(userCentreRequests().empty());
    // The switch is stored and outlives a restart, so it must be turned off again or later tests
    // would begin with HTTP DNS enabled.
    QLSdkConfig::instance().setDnsEnable(false);
}

}  // namespace
}  // namespace sdk
}  // namespace kite
