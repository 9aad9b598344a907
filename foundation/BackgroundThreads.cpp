#include "foundation/BackgroundThreads.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

namespace kite {

namespace {

struct Entry {
    BackgroundThreads::Stop stop;
    BackgroundThreads::StopAt when;
};

struct Roster {
    std::mutex mutex;
    uint64_t lastToken = 0;
    std::map<uint64_t, Entry> entries;
};

// Never destroyed: owners that are themselves static remove their entries during the
// process's teardown, in whatever order it runs.
Roster& roster() {
    static Roster* shared = new Roster();
    return *shared;
}

}  // namespace

uint64_t BackgroundThreads::add(Stop stop, StopAt when) {
    Roster& shared = roster();
    std::lock_guard<std::mutex> lock(shared.mutex);
    const uint64_t token = ++shared.lastToken;
    shared.entries.emplace(token, Entry{std::move(stop), when});
    return token;
}

void BackgroundThreads::remove(uint64_t token) {
    Roster& shared = roster();
    std::lock_guard<std::mutex> lock(shared.mutex);
    shared.entries.erase(token);
}

void BackgroundThreads::stopAll(Occasion occasion) {
    Roster& shared = roster();
    uint64_t below = UINT64_MAX;
    for (;;) {
        // Copied out: a stop runs without the lock, since it may add or remove entries.
        Stop stop;
        {
            std::lock_guard<std::mutex> lock(shared.mutex);
            auto next = shared.entries.lower_bound(below);
            if (next == shared.entries.begin()) break;
            --next;
            below = next->first;
            if (occasion == Occasion::Restart && next->second.when == StopAt::EndOnly) continue;
            stop = next->second.stop;
        }
        stop();
    }
}

}  // namespace kite
