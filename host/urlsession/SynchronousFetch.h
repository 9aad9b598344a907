#pragma once

#include <atomic>
#include <optional>
#include <string>

namespace kite {
namespace host {

// One GET that the calling thread waits for, never longer than the time-out: what a
// semaphore-waited data task of a default session gives a background thread. Not for
// the main thread.
class SynchronousFetch {
public:
    struct Answer {
        int statusCode = 0;
        std::string body;
    };

    // None on a transport error or time-out, or once the flag (null for none) is set: the
    // fetch then ends within about a second.
    static std::optional<Answer> get(const std::string& url, double timeoutSeconds,
                                     const std::atomic<bool>* cancelled = nullptr);
};

}  // namespace host
}  // namespace kite
