/*
 * Counts failures by kind, keeps the first message of each, and settles the process's exit status
 * once.
 */
#include "host/app/RunOutcome.h"

namespace kite {
namespace host {

RunOutcome& RunOutcome::getShared() {
    static RunOutcome outcome;
    return outcome;
}

void RunOutcome::report(Failure failure, const std::string& message) {
    const size_t kind = static_cast<size_t>(failure);
    if (_counts[kind]++ == 0) _firstMessages[kind] = message;
    if (_listener) _listener(failure, message);
}

bool RunOutcome::hasFailures() const {
    for (int count : _counts) {
        if (count > 0) return true;
    }
    return false;
}

int RunOutcome::finish(int fallback) {
    if (_finished) return _status;
    // Set before the finisher runs, so a finish called from inside it returns the present _status
    // instead of running it again.
    _finished = true;
    _status = _finisher ? _finisher() : fallback;
    return _status;
}

void RunOutcome::reset() { *this = RunOutcome(); }

}  // namespace host
}  // namespace kite
