/*
 * Keeps the observers in one vector, in the order they were added, and calls those whose name
 * equals the posted one. No lock guards the vector, so adding, removing and posting belong on one
 * thread.
 */
#include "host/app/NotificationCenter.h"

#include <algorithm>

namespace kite {
namespace host {

NotificationCenter& NotificationCenter::getDefault() {
    // Never destroyed, like the run loop: views and other objects of the application that
    // static destructors or std::exit tear down still use it.
    static NotificationCenter* center = new NotificationCenter();
    return *center;
}

NotificationCenter::Token NotificationCenter::addObserver(const std::string& name, Observer observer) {
    // Tokens count up from 1 and are not handed out again, so a stale token cannot remove a later
    // observer.
    _entries.push_back(Entry{++_lastToken, name, std::move(observer)});
    return _lastToken;
}

void NotificationCenter::removeObserver(Token token) {
    _entries.erase(std::remove_if(_entries.begin(), _entries.end(),
                                  [token](const Entry& entry) { return entry.token == token; }),
                   _entries.end());
}

bool NotificationCenter::isObserving(Token token) const {
    return std::any_of(_entries.begin(), _entries.end(), [token](const Entry& entry) { return entry.token == token; });
}

void NotificationCenter::post(const std::string& name) {
    // Walking a copy keeps the loop valid when an observer changes _entries. One added meanwhile
    // waits for the next post; one removed before its turn fails isObserving and is not called.
    const std::vector<Entry> snapshot = _entries;
    for (const Entry& entry : snapshot) {
        if (entry.name == name && isObserving(entry.token)) entry.observer();
    }
}

size_t NotificationCenter::getObserverCount(const std::string& name) const {
    return static_cast<size_t>(std::count_if(_entries.begin(), _entries.end(),
                                             [&name](const Entry& entry) { return entry.name == name; }));
}

}  // namespace host
}  // namespace kite
