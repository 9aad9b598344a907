#include <gtest/gtest.h>

#include <algorithm>

#include "publisher-sdk/device/QLSdkDevice.h"
#include "publisher-sdk/network/QLLogMgr.h"
#include "publisher-sdk/user/QLUserInfo.h"
#include "tests/publisher-sdk/support/SdkServersTest.h"

namespace kite {
namespace sdk {
namespace {

constexpr const char* kLogPath = "/api/log/100/7";

class QLLogMgrTest : public testing::SdkServersTest {
protected:
    // The requests in the order the SDK sent them, which may differ from the order in
    // which their overlapping transfers reached the server. The log answers close their
    // connections, so no request waits for a connection that an earlier one left idle:
    // each opens its own as it is sent, and the connections are counted in that order.
    ValueVector requestsAsSent() {
        ValueVector recorded = sdkRequests();
        std::stable_sort(recorded.begin(), recorded.end(), [](const Value& first, const Value& second) {
            return first.getMap().at("sent").getVector()[0].toInt() < second.getMap().at("sent").getVector()[0].toInt();
        });
        return recorded;
    }
};

TEST_F(QLLogMgrTest, EventsLeaveInTheOrderLogged) {
    const std::vector<const char*> events = {wren_login_start, wren_view_login, wren_btn_login,
                                             wren_login_done,  wren_btn_guest,  wren_guest_suc};
    scriptSdk(kLogPath, 200, R"({"ret":0,"msg":"ok"})", "application/json", "", true);
    auto answered = std::make_shared<size_t>(0);
    for (const char* event : events) {
        QLLogMgr::logEvent(event, [answered](const Value&) { ++*answered; },
                           [answered](const host::UrlError*) { ++*answered; });
    }
    ASSERT_TRUE(pump().until([&] { return *answered == events.size(); }));
    const ValueVector recorded = requestsAsSent();
    ASSERT_EQ(recorded.size(), events.size());
    for (size_t index = 0; index < events.size(); ++index) {
        const ValueMap& request = recorded[index].getMap();
        const ValueMap& sent = request.at("params").getMap();
        EXPECT_EQ(sent.at("eventID").toString(), events[index]);
        EXPECT_EQ(request.at("path").toString(), kLogPath);
        EXPECT_EQ(request.at("sent").getVector()[1].toInt(), 1) << "a reused connection";
        EXPECT_TRUE(request.at("signValid").toBool());
        // Before any login.
        EXPECT_EQ(sent.at("userID").toString(), "");
        EXPECT_EQ(sent.at("deviceID").toString(), QLSdkDevice::getDeviceId());
        EXPECT_EQ(sent.count("orderId") + sent.count("ext"), 0u);
        EXPECT_EQ(sent.size(), 5u);
    }
}

TEST_F(QLLogMgrTest, APayEventWithoutOrderIdStillSendsBoth) {
    QLUserInfo::instance().userID = "u42";
    auto outcome = std::make_shared<Outcome>();
    auto both = blocks(outcome);
    QLLogMgr::logPayEvent(wren_pay_apple_receipt_fail, "", "no receipt", both.first, both.second);
    wait(outcome);
    const ValueVector recorded = sdkRequests();
    ASSERT_EQ(recorded.size(), 1u);
    const ValueMap& sent = recorded[0].getMap().at("params").getMap();
    EXPECT_EQ(sent.at("eventID").toString(), "wren_pay_apple_receipt_fail");
    EXPECT_EQ(sent.at("orderId").toString(), "");
    EXPECT_EQ(sent.at("ext").toString(), "no receipt");
    EXPECT_EQ(sent.at("userID").toString(), "u42");
    EXPECT_TRUE(recorded[0].getMap().at("signValid").toBool());
    QLUserInfo::instance().userID.clear();
}

}  // namespace
}  // namespace sdk
}  // namespace kite
