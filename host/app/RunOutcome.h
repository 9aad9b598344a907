#pragma once

#include <array>
#include <functional>
#include <string>

namespace kite {
namespace host {

// What went wrong while the application ran. On a device nobody asks; a host that must
// tell a caller how the run went (the player's exit status) listens and decides how the
// process ends. Main thread only.
class RunOutcome {
public:
    enum class Failure {
        ScriptsDidNotStart,  // a start script is missing, unreadable, invalid or threw
        NoDrawable,          // the GL context, window or drawable could not be made
        UncaughtException,   // a script exception that no handler of the game took
        OutputNotWritten,    // a file the host was asked to write could not be written
        UiTargetMissing,     // a driven touch or keystroke named a view that is not on screen
    };
    static constexpr size_t kFailureKinds = 5;

    // Told of every failure as it is reported.
    using Listener = std::function<void(Failure, const std::string& message)>;
    // Decides the exit status when the process ends.
    using Finisher = std::function<int()>;

    static RunOutcome& getShared();

    void report(Failure failure, const std::string& message);
    int count(Failure failure) const { return _counts[static_cast<size_t>(failure)]; }
    // The message of the first report of this kind; empty when there was none.
    const std::string& firstMessage(Failure failure) const { return _firstMessages[static_cast<size_t>(failure)]; }
    bool hasFailures() const;

    // The start scripts all ran (at launch or after a restart).
    void noteScriptsStarted() { _scriptsStarted = true; }
    bool haveScriptsStarted() const { return _scriptsStarted; }

    void setListener(Listener listener) { _listener = std::move(listener); }
    void setFinisher(Finisher finisher) { _finisher = std::move(finisher); }

    // The status the process ends with: the finisher's, run once (later calls answer the
    // same), or `fallback` when no finisher was set.
    int finish(int fallback);

    // Back to no reports, no listener and no finisher, for tests.
    void reset();

private:
    RunOutcome() = default;

    std::array<int, kFailureKinds> _counts{};
    std::array<std::string, kFailureKinds> _firstMessages;
    Listener _listener;
    Finisher _finisher;
    bool _scriptsStarted = false;
    bool _finished = false;
    int _status = 0;
};

}  // namespace host
}  // namespace kite
