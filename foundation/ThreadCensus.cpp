/*
 * Counts running threads by name in one mutex-guarded map: a Member adds one to its name's count
 * when made and takes it off when destroyed, and running expands the counts into a list.
 */
#include "foundation/ThreadCensus.h"

#include <map>
#include <mutex>

namespace kite {

namespace {

struct Roll {
    std::mutex mutex;
    std::map<std::string, int> counts;
};

// Never destroyed: a thread left behind may still leave the census during the process's
// teardown.
Roll& roll() {
    static Roll* shared = new Roll();
    return *shared;
}

}  // namespace

ThreadCensus::Member::Member(const char* name) : _name(name) {
    Roll& shared = roll();
    std::lock_guard<std::mutex> lock(shared.mutex);
    ++shared.counts[_name];
}

ThreadCensus::Member::~Member() {
    // A moved-from member has a null name, so just the one that received the name leaves the
    // census.
    if (_name == nullptr) return;
    Roll& shared = roll();
    std::lock_guard<std::mutex> lock(shared.mutex);
    auto found = shared.counts.find(_name);
    if (found != shared.counts.end() && --found->second == 0) shared.counts.erase(found);
}

std::vector<std::string> ThreadCensus::running() {
    Roll& shared = roll();
    std::lock_guard<std::mutex> lock(shared.mutex);
    std::vector<std::string> names;
    // A count of 2 lists the name twice; the map's order keeps the list sorted.
    for (const auto& entry : shared.counts) names.insert(names.end(), static_cast<size_t>(entry.second), entry.first);
    return names;
}

}  // namespace kite
