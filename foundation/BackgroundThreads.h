#pragma once

#include <cstdint>
#include <functional>
#include <utility>

namespace kite {

// Every part of the runtime that starts threads living past the call that started them
// (network queues, fetches, answers of host services) names here how to stop and join
// them. The end of the application and a restart of the script machine stop them all,
// so that no such thread still runs while the tables and objects it reads are destroyed,
// and a late memory error cannot be cut short by the process ending.
class BackgroundThreads {
public:
    // Makes the owner's threads return and waits for them; the owner may start threads
    // again afterwards (a restart goes on running).
    using Stop = std::function<void()>;

    // Any thread. The token removes the entry again.
    static uint64_t add(Stop stop);
    static void remove(uint64_t token);
    // Main thread. Runs every stop, the latest added first.
    static void stopAll();

    // An owner's entry for as long as the owner lives.
    class Listing {
    public:
        explicit Listing(Stop stop) : _token(add(std::move(stop))) {}
        ~Listing() { remove(_token); }
        Listing(const Listing&) = delete;
        Listing& operator=(const Listing&) = delete;

    private:
        uint64_t _token;
    };
};

}  // namespace kite
