#pragma once

#include <string>

#include "host/app/RunOutcome.h"

namespace kite {
namespace player {

// The player's exit statuses, from what the run reported:
//   0  the game's scripts started and nothing failed
//   2  the command line was refused, or a ui event named no view on screen (the run ends there)
//   3  the game's scripts failed to start
//   4  no GL drawable (no context, no window when --window was asked, a size GL refuses)
//   5  uncaught script exceptions happened
//   6  an output (the screenshot, the view dump, the wave file) could not be written
//   7  the run outlived --timeout and its script was stopped
//   8  a thread of the runtime still ran after the end had stopped and joined them all
// When several things failed, the lowest of these statuses wins, except 7: what fails
// after script was stopped follows from the stop. The summary line names them all.
class PlayerOutcome {
public:
    static constexpr int kSuccess = 0;
    static constexpr int kBadCommandLine = 2;
    static constexpr int kUiTargetMissing = 2;
    static constexpr int kScriptsDidNotStart = 3;
    static constexpr int kNoDrawable = 4;
    static constexpr int kUncaughtExceptions = 5;
    static constexpr int kOutputNotWritten = 6;
    static constexpr int kTimedOut = 7;
    static constexpr int kThreadsLeftRunning = 8;

    // Listens to the host's reports: a failure that keeps the game from starting ends the
    // run at once; the others wait for the end of the run.
    static void install();

    static int statusOf(const host::RunOutcome& outcome);
    // One line naming what failed; empty when nothing did.
    static std::string summaryOf(const host::RunOutcome& outcome);

private:
    static void onFailure(host::RunOutcome::Failure failure, const std::string& message);
    static int finish();
};

}  // namespace player
}  // namespace kite
