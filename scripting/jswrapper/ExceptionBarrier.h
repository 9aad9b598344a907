#pragma once

#include <cstdint>

#include <v8.h>

namespace se {

// For native work that runs from inside script and never returns to it, such as the
// application's end from close(): while a barrier stands, what script called from that
// work throws is reported as uncaught at once, as if no script were running, and script
// called after it runs as usual. Without one, the exception would wait to be thrown again
// in the script that made the call, which is never returned to, and the engine refuses
// every later call while it waits.
class ExceptionBarrier {
public:
    ExceptionBarrier();
    ~ExceptionBarrier();
    ExceptionBarrier(const ExceptionBarrier&) = delete;
    ExceptionBarrier& operator=(const ExceptionBarrier&) = delete;

private:
    bool isEngineAlive() const;

    // Ended only while the engine it was raised in still runs: one torn down behind the
    // barrier took the catcher's registration with it.
    alignas(v8::TryCatch) unsigned char _storage[sizeof(v8::TryCatch)];
    v8::TryCatch* _catcher = nullptr;
    uint32_t _vmId = 0;
};

}  // namespace se
