#pragma once

#include <atomic>
#include <cstdint>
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

    // None on a transport error, a time-out or a body past `maxBodyBytes` (0, or a bound
    // above the transport settings' one, takes that), or once the flag (null for none) is set:
    // the fetch then ends within about a second.
    static std::optional<Answer> get(const std::string& url, double timeoutSeconds, uint64_t maxBodyBytes = 0,
                                     const std::atomic<bool>* cancelled = nullptr);
};

}  // namespace host
}  // namespace kite
