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

    // Why the threads stop: the application ends, or the script machine restarts and the
    // application goes on.
    enum class Occasion { End, Restart };
    // Whose work dies with a machine stops at restarts too; work of the host's services,
    // which outlive a machine, only at the end.
    enum class StopAt { EndAndRestart, EndOnly };

    // Any thread. The token removes the entry again.
    static uint64_t add(Stop stop, StopAt when = StopAt::EndAndRestart);
    static void remove(uint64_t token);
    // Main thread. Runs the stops the occasion calls for, the latest added first.
    static void stopAll(Occasion occasion = Occasion::End);

    // An owner's entry for as long as the owner lives.
    class Listing {
    public:
        explicit Listing(Stop stop, StopAt when = StopAt::EndAndRestart) : _token(add(std::move(stop), when)) {}
        ~Listing() { remove(_token); }
        Listing(const Listing&) = delete;
        Listing& operator=(const Listing&) = delete;

    private:
        uint64_t _token;
    };
};

}  // namespace kite
