// The analytics wrapper driven from script, seen through its recording client.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/ThinkUtil.h"
#include "shell/analytics/RecordedAnalytics.h"
#include "tests/shell/support/ShellScriptFixture.h"

namespace {

using kite::Value;
using kite::ValueMap;

// Every test runs script through the bridge and then reads back the file the recording client
// wrote, so what is compared is what really reached the client, in order.
class ThinkUtilTest : public kite::testing::ShellScriptFixture {
protected:
    void SetUp() override {
        // The base class comes first: it creates the writable folder in which operations() later
        // looks for the records.
        ShellScriptFixture::SetUp();
        ThinkUtil::registerClass();
        ThinkUtil::setPackage(std::make_shared<kite::shell::RecordedAnalytics>());
    }

    // Each record as "op" followed by its other members' values in name order.
    std::vector<std::string> operations() const {
        std::vector<std::string> described;
        for (const ValueMap& line : records(kite::shell::RecordedAnalytics::kRecordFile)) {
            // A line that is not a JSON object arrives here as an empty map and shows up as "?",
            // so it fails a comparison instead of vanishing.
            std::string text = line.count("op") ? line.at("op").toString() : "?";
            // The fixed list gives the same text whatever order the map keeps. A start record
            // becomes "start", then appId, then serverUrl.
            for (const char* member : {"accountId", "appId", "event", "eventTypes", "level", "property", "serverUrl",
                                       "status"}) {
                if (line.count(member)) text += " " + line.at(member).toString();
            }
            // Properties come last and as JSON, as in "track open {"from":"menu"}"; a record
            // without them ends after its plain members.
            if (line.count("properties")) text += " " + kite::sdk::QLJson::write(line.at("properties"));
            described.push_back(text);
        }
        return described;
    }

    // Adjacent literals join into one script of 21 calls. Its last expression is 'sent', which
    // run() returns only if no call threw on the way.
    static constexpr const char* kEveryOperation =
        "call('ThinkUtil', 'login:', 'player-1');"
        "call('ThinkUtil', 'userSet:', '{\"level\":3}');"
        "call('ThinkUtil', 'userSetOnce:', '{\"first\":\"day\"}');"
        "call('ThinkUtil', 'userAdd:', '{\"coins\":5}');"
        "call('ThinkUtil', 'userUnset:', 'level');"
        "call('ThinkUtil', 'userDelete');"
        "call('ThinkUtil', 'userAppend:', '{\"items\":[\"sword\"]}');"
        "call('ThinkUtil', 'enableAutoTrack');"
        "call('ThinkUtil', 'enableTracking:', true);"
        "call('ThinkUtil', 'enableTracking:', false);"
        "call('ThinkUtil', 'optOutTracking');"
        "call('ThinkUtil', 'optOutTrackingAndDeleteUser');"
        "call('ThinkUtil', 'optInTracking');"
        "call('ThinkUtil', 'enableTrackLog:', true);"
        "call('ThinkUtil', 'enableTrackLog:', false);"
        "call('ThinkUtil', 'setSuperProperties:', '{\"channel\":7}');"
        "call('ThinkUtil', 'unsetSuperProperty:', 'channel');"
        "call('ThinkUtil', 'cleanSuperProperties');"
        "call('ThinkUtil', 'track:jsonStr:', 'open', '{\"from\":\"menu\"}');"
        "call('ThinkUtil', 'track:jsonStr:', 'broken', 'not json');"
        "call('ThinkUtil', 'track:jsonStr:', 'listed', '[1,2]'); 'sent'";
};

TEST_F(ThinkUtilTest, NothingReachesTheClientBeforeInit) {
    // The script still has to run to its end: calls made before init are dropped without an
    // exception.
    EXPECT_EQ(run(kEveryOperation), "sent");
    EXPECT_TRUE(operations().empty());
}

TEST_F(ThinkUtilTest, InitStartsOnceAndAnswersEveryTime) {
    // Each "-" is an answer called without arguments. The second init is answered like the first,
    // but its application id and address are not used, so a single start is recorded.
    EXPECT_EQ(run("call('ThinkUtil', 'init:serverUrl:sCb:', 'app-1', 'https://ta.kite.test', 'answer');"
                  "call('ThinkUtil', 'init:serverUrl:sCb:', 'app-2', 'https://other.kite.test', 'answer');"
                  "answers.join()"),
              "-,-");
    EXPECT_EQ(operations(), std::vector<std::string>{"start app-1 https://ta.kite.test"});
}

TEST_F(ThinkUtilTest, EveryOperationReachesTheClientWithItsNumbers) {
    run("call('ThinkUtil', 'init:serverUrl:sCb:', 'app-1', 'https://ta.kite.test', 'answer');");
    EXPECT_EQ(run(kEveryOperation), "sent");
    // After the start, 21 calls give 22 records, because optOutTrackingAndDeleteUser both sets the
    // status and deletes the user. Text that is not JSON, or is an array, loses its properties,
    // but the event is still tracked.
    const std::vector<std::string> expected = {
        "start app-1 https://ta.kite.test",
        "login player-1",
        "userSet {\"level\":3}",
        "userSetOnce {\"first\":\"day\"}",
        "userAdd {\"coins\":5}",
        "userUnset level",
        "userDelete",
        "userAppend {\"items\":[\"sword\"]}",
        "enableAutoTrack 63",
        "setTrackStatus 3",
        "setTrackStatus 0",
        "setTrackStatus 1",
        "setTrackStatus 1",
        "userDelete",
        "setTrackStatus 3",
        "setLogLevel 4",
        "setLogLevel 4",
        "setSuperProperties {\"channel\":7}",
        "unsetSuperProperty channel",
        "clearSuperProperties",
        "track open {\"from\":\"menu\"}",
        "track broken",
        "track listed",
    };
    EXPECT_EQ(operations(), expected);
}

}  // namespace
