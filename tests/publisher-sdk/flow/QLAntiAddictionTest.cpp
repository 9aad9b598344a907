/*
 * Checks the play-time reports: how often they leave, which id they carry, and how a limit set by
 * the server ends the game. Time is moved by hand through the main timers, and requests are
 * counted through settledCount, which first waits for later requests to be answered. The id lives
 * in the user defaults and links one report to the next.
 */
#include <gtest/gtest.h>

#include "host/device/UserDefaults.h"
#include "tests/publisher-sdk/flow/LoginFlowFixture.h"

namespace kite {
namespace sdk {
namespace {

// The path ends with the app id of the fixture.
constexpr const char* kLimitPath = "/api/antiAddiction/onlineLimit/100";

// Counts how often the application is told it will terminate, so a test can tell a proper shutdown
// from a bare exit.
class TerminationWitness : public host::ApplicationDelegate {
public:
    bool applicationDidFinishLaunchingWithOptions(host::HostApplication&, const host::RuntimeValue&) override {
        return true;
    }
    void applicationWillTerminate(host::HostApplication&) override { ++terminations; }
    int terminations = 0;
};

class QLAntiAddictionTest : public LoginFlowTest {};

TEST_F(QLAntiAddictionTest, ReportsAtOnceThenEveryTwoMinutesWithOneTimerAfterTwoStarts) {
    QLAntiAddiction& limit = QLAntiAddiction::shareIns();
    limit.startReportTimer();
    limit.startReportTimer();
    // Even the first report comes from a timer that is due at once, so it has to be fired. Two
    // starts still give one report, then two after one interval, and stopping keeps it at two.
    host::HostTimers::getMain().fireDue();
    EXPECT_EQ(settledCount(false, kLimitPath), 1u);
    advance(QLAntiAddiction::kReportSeconds);
    EXPECT_EQ(settledCount(false, kLimitPath), 2u);
    limit.stopReportTimer();
    advance(QLAntiAddiction::kReportSeconds);
    EXPECT_EQ(settledCount(false, kLimitPath), 2u);
    // The id the server handed out goes with the next report.
    std::vector<std::string> sentIds;
    for (const Value& request : sdkRequests()) {
        const ValueMap& fields = request.getMap();
        if (fields.at("path").toString() != kLimitPath) continue;
        const ValueMap& params = fields.at("params").getMap();
        sentIds.push_back(params.count("uniqueId") ? params.at("uniqueId").toString() : "-");
    }
    // The first report has no id yet, shown as "-"; its answer supplies "online-1" for the second.
    EXPECT_EQ(sentIds, (std::vector<std::string>{"-", "online-1"}));
}

TEST_F(QLAntiAddictionTest, TheLimitShowsTheDialogKeepsTheNewIdAndConfirmingEndsTheGame) {
    scriptSdk(kLimitPath, 200, R"({"ret":0,"msg":"今日时长已用完","ctrlStatus":1,"uniqueId":"limit-2"})",
              "application/json");
    QLAntiAddiction::shareIns().startReportTimer();
    host::HostTimers::getMain().fireDue();
    ASSERT_TRUE(pump().until([] { return find("QLDialogBox UIButton[title=\"确认\"]") != nullptr; }));
    EXPECT_EQ(host::UserDefaults::getStandard().getValue(QLAntiAddiction::kUniqueIdKey).toString(), "limit-2");
    TerminationWitness application;
    // The witness must be launched before the tap, or the termination would have no delegate to
    // reach.
    host::HostApplication::getShared().launch(application);
    ASSERT_TRUE(tap("QLDialogBox UIButton[title=\"确认\"]"));
    // The game hears the life-cycle end, so what it keeps is written before the exit.
    EXPECT_EQ(application.terminations, 1);
    EXPECT_TRUE(host::HostApplication::getShared().isTerminated());
}

TEST_F(QLAntiAddictionTest, ARefusedReportNeitherShowsADialogNorChangesTheId) {
    host::UserDefaults::getStandard().setValue(QLAntiAddiction::kUniqueIdKey, Value("kept"));
    // Everything but "ret" asks for the dialog and a new id, so only the refusal can hold them
    // back.
    scriptSdk(kLimitPath, 200, R"({"ret":5,"msg":"x","ctrlStatus":1,"uniqueId":"other"})", "application/json");
    QLAntiAddiction::shareIns().uploadGameTimeAction();
    EXPECT_EQ(settledCount(false, kLimitPath), 1u);
    // The count proves that the report reached the server; settling lets its answer be handled
    // too, otherwise the missing dialog would prove nothing.
    pump().settle();
    EXPECT_EQ(find("QLDialogBox"), nullptr);
    EXPECT_EQ(host::UserDefaults::getStandard().getValue(QLAntiAddiction::kUniqueIdKey).toString(), "kept");
}

}  // namespace
}  // namespace sdk
}  // namespace kite
