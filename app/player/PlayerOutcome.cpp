/*
 * Turns what the host reports during a run into messages, an early end where one is needed, and
 * the exit status. install() registers onFailure() and finish() with the shared RunOutcome, whose
 * counts and first messages statusOf() and summaryOf() read. onFailure() stores nothing itself: it
 * prints and may post the end of the run. finish() works out the status and, unless it is success,
 * writes the summary to stderr.
 */
#include "app/player/PlayerOutcome.h"

#include "app/player/RunTimeout.h"

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/ThreadCensus.h"
#include "host/app/HostApplication.h"
#include "host/app/RunLoop.h"

namespace kite {
namespace player {

using Failure = host::RunOutcome::Failure;

namespace {

std::string neverStartedMessage() { return "the game ended before its scripts started"; }

// Each kind once, with its count when there are several: "HTTP client (8), task pool".
std::string joined(const std::vector<std::string>& sortedNames) {
    std::string text;
    // Counts runs of neighbours, so equal names must stand side by side. For A, A, B the first
    // turn spans 0 to 2 and adds "A (2)", the second spans 2 to 3 and adds ", B".
    for (size_t first = 0; first < sortedNames.size();) {
        size_t next = first;
        while (next < sortedNames.size() && sortedNames[next] == sortedNames[first]) ++next;
        text += (text.empty() ? "" : ", ") + sortedNames[first];
        if (next - first > 1) text += " (" + std::to_string(next - first) + ")";
        first = next;
    }
    return text;
}

}  // namespace

void PlayerOutcome::install() {
    host::RunOutcome& outcome = host::RunOutcome::getShared();
    outcome.setListener(onFailure);
    outcome.setFinisher(finish);
}

void PlayerOutcome::onFailure(Failure failure, const std::string& message) {
    // The engine has written every exception out already.
    if (failure != Failure::UncaughtException) std::fprintf(stderr, "kite-player: %s\n", message.c_str());
    // A missing drawable ends the run only while the scripts have not started; one reported later
    // is printed and still decides the status at the end.
    const bool endsRun = failure == Failure::ScriptsDidNotStart || failure == Failure::UiTargetMissing ||
                             (failure == Failure::NoDrawable && !host::RunOutcome::getShared().haveScriptsStarted());
    if (!endsRun) return;
    // Reported from inside the start-up, which must finish before the application goes.
    host::RunLoop::getMain().post([] { host::HostApplication::getShared().terminate(); });
}

int PlayerOutcome::statusOf(const host::RunOutcome& outcome) {
    // The order of these tests is the precedence, as the first match returns.
    if (RunTimeout::hasExpired()) return kTimedOut;
    if (outcome.count(Failure::UiTargetMissing) > 0) return kUiTargetMissing;
    if (outcome.count(Failure::ScriptsDidNotStart) > 0) return kScriptsDidNotStart;
    if (outcome.count(Failure::NoDrawable) > 0) return kNoDrawable;
    // Catches a run that ended early without a reported start failure. It must follow the drawable
    // test: onFailure() ends a run without a drawable before its scripts start, and that has to
    // give 4, not 3.
    if (!outcome.haveScriptsStarted()) return kScriptsDidNotStart;
    if (outcome.count(Failure::UncaughtException) > 0) return kUncaughtExceptions;
    if (outcome.count(Failure::OutputNotWritten) > 0) return kOutputNotWritten;
    if (!ThreadCensus::running().empty()) return kThreadsLeftRunning;
    return kSuccess;
}

std::string PlayerOutcome::summaryOf(const host::RunOutcome& outcome) {
    std::string summary;
    auto add = [&summary](const std::string& part) { summary += (summary.empty() ? "" : "; ") + part; };
    if (RunTimeout::hasExpired()) add("the run outlived --timeout");
    if (outcome.count(Failure::UiTargetMissing) > 0) add(outcome.firstMessage(Failure::UiTargetMissing));
    if (outcome.count(Failure::ScriptsDidNotStart) > 0) {
        add("the scripts failed to start (" + outcome.firstMessage(Failure::ScriptsDidNotStart) + ")");
    } else if (!outcome.haveScriptsStarted()) {
        // Without a drawable before the start, this part and the drawable one are both listed,
        // though the status is 4.
        add("the scripts failed to start (" + neverStartedMessage() + ")");
    }
    if (outcome.count(Failure::NoDrawable) > 0) add("no GL drawable (" + outcome.firstMessage(Failure::NoDrawable) + ")");
    const int exceptions = outcome.count(Failure::UncaughtException);
    if (exceptions > 0) {
        add(std::to_string(exceptions) + (exceptions == 1 ? " uncaught script exception" : " uncaught script exceptions"));
    }
    if (outcome.count(Failure::OutputNotWritten) > 0) {
        add("an output could not be written (" + outcome.firstMessage(Failure::OutputNotWritten) + ")");
    }
    const std::vector<std::string> left = ThreadCensus::running();
    if (!left.empty()) add("runtime threads still running at the end: " + joined(left));
    return summary;
}

int PlayerOutcome::finish() {
    const host::RunOutcome& outcome = host::RunOutcome::getShared();
    const int status = statusOf(outcome);
    if (status != kSuccess) {
        std::fprintf(stderr, "kite-player: exit status %d: %s\n", status, summaryOf(outcome).c_str());
        std::fflush(stderr);
    }
    return status;
}

}  // namespace player
}  // namespace kite
