#pragma once

#include <string>

#include "foundation/Value.h"
#include "host/app/HostTimers.h"

namespace kite {
namespace sdk {

// Reports the play time of a player under the minors' online-time limit, once at start and
// then every 120 seconds, and stops the game when the server says the limit is reached.
// The timer runs on the host clock; the reports and answers are handled on the main thread.
class QLAntiAddiction {
public:
    static constexpr double kReportSeconds = 120.0;
    static constexpr const char* kUniqueIdKey = "UniqueIdString";

    static QLAntiAddiction& shareIns();

    void startReportTimer();
    void stopReportTimer();
    bool isReporting() const { return _reportTimer != 0; }
    void uploadGameTimeAction();
    // The limit dialog; its one button ends the game.
    void showMsg(const std::string& message);

private:
    QLAntiAddiction() = default;
    void answerArrived(const Value& answer);

    host::HostTimers::TimerId _reportTimer = 0;
};

}  // namespace sdk
}  // namespace kite
