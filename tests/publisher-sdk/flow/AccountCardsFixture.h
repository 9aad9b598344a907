#pragma once

#include <string>
#include <vector>

#include "tests/publisher-sdk/flow/LoginFlowFixture.h"

namespace kite {
namespace sdk {

// The login road's fixture with what the account cards sent to the SDK server.
class AccountCardsTest : public LoginFlowTest {
protected:
    void TearDown() override {
        QLUserInfo::instance().hasPwd = 0;
        LoginFlowTest::TearDown();
    }

    // The parameters of every request whose path starts so, once all sent have arrived.
    std::vector<ValueMap> sentTo(const std::string& pathStart) {
        settledCount(false, "");
        std::vector<ValueMap> found;
        for (const Value& request : sdkRequests()) {
            const ValueMap& record = request.getMap();
            if (record.at("path").toString().rfind(pathStart, 0) == 0) found.push_back(record.at("params").getMap());
        }
        return found;
    }
    std::vector<std::string> events() {
        std::vector<std::string> names;
        for (const ValueMap& sent : sentTo("/api/log/")) names.push_back(sent.at("eventID").toString());
        return names;
    }
    std::vector<std::string> roleReports() {
        std::vector<std::string> types;
        for (const ValueMap& sent : sentTo("/api/analytics/userLog/report/")) types.push_back(sent.at("opType").toString());
        return types;
    }
    static size_t countOf(const std::vector<std::string>& names, const std::string& name) {
        size_t found = 0;
        for (const std::string& each : names) found += each == name ? 1 : 0;
        return found;
    }
    static bool toastShows(const std::string& text) {
        return find("QLProgressHUD UILabel[text=\"" + text + "\"]") != nullptr;
    }
    static bool type(const std::string& selector, const std::string& text) {
        host::View* field = find(selector);
        return field != nullptr && host::UiDriver::type(*field, text);
    }
    template <typename Card>
    static Card* card(const char* selector) {
        return dynamic_cast<Card*>(find(selector));
    }
    // Plays the main loop until the condition holds.
    static bool until(const std::function<bool()>& condition) { return pump().until(condition); }
};

}  // namespace sdk
}  // namespace kite
