#include "foundation/BackgroundThreads.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

namespace kite {

namespace {

struct Roster {
    std::mutex mutex;
    uint64_t lastToken = 0;
    std::map<uint64_t, BackgroundThreads::Stop> stops;
};

// Never destroyed: owners that are themselves static remove their entries during the
// process's teardown, in whatever order it runs.
Roster& roster() {
    static Roster* shared = new Roster();
    return *shared;
}

}  // namespace

uint64_t BackgroundThreads::add(Stop stop) {
    Roster& entries = roster();
    std::lock_guard<std::mutex> lock(entries.mutex);
    const uint64_t token = ++entries.lastToken;
    entries.stops.emplace(token, std::move(stop));
    return token;
}

void BackgroundThreads::remove(uint64_t token) {
    Roster& entries = roster();
    std::lock_guard<std::mutex> lock(entries.mutex);
    entries.stops.erase(token);
}

void BackgroundThreads::stopAll() {
    Roster& entries = roster();
    uint64_t below = UINT64_MAX;
    for (;;) {
        // Copied out: a stop runs without the lock, since it may add or remove entries.
        Stop stop;
        {
            std::lock_guard<std::mutex> lock(entries.mutex);
            auto next = entries.stops.lower_bound(below);
            if (next == entries.stops.begin()) break;
            --next;
            below = next->first;
            stop = next->second;
        }
        stop();
    }
}

}  // namespace kite
