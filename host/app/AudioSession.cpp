/*
 * Keeps the process's one audio session in memory: category, active flag and interruption
 * observers. The setters only record their value and report success. Each observer is known by its
 * token, which both removal and delivery look up.
 */
#include "host/app/AudioSession.h"

#include <algorithm>

namespace kite {
namespace host {

AudioSession& AudioSession::getShared() {
    static AudioSession session;
    return session;
}

bool AudioSession::setCategory(const std::string& category) {
    _category = category;
    return true;
}

bool AudioSession::setActive(bool active) {
    _active = active;
    return true;
}

AudioSession::Token AudioSession::addInterruptionObserver(InterruptionObserver observer) {
    _observers.push_back({++_lastToken, std::move(observer)});
    return _lastToken;
}

void AudioSession::removeInterruptionObserver(Token token) {
    _observers.erase(std::remove_if(_observers.begin(), _observers.end(),
                                    [token](const Entry& entry) { return entry.token == token; }),
                     _observers.end());
}

void AudioSession::postInterruption(InterruptionType type) {
    // Cleared before delivery, so observers already see an inactive session; an ended interruption
    // does not activate it again.
    if (type == InterruptionType::Began) _active = false;
    // A copy: an observer may remove itself or others while the interruption is delivered.
    const std::vector<Entry> observers = _observers;
    for (const Entry& entry : observers) {
        // Skips an observer that an earlier one removed in this round; one added meanwhile waits
        // for the next interruption.
        const bool stillObserving = std::any_of(_observers.begin(), _observers.end(),
                                                [&entry](const Entry& live) { return live.token == entry.token; });
        if (stillObserving) entry.observer(type);
    }
}

// The token counter keeps its value, so a token from before the reset cannot match a later
// observer.
void AudioSession::reset() {
    _category = kCategorySoloAmbient;
    _active = false;
    _observers.clear();
}

}  // namespace host
}  // namespace kite
