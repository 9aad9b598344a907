#pragma once

#include <functional>

#include "foundation/Ref.h"

namespace se {

// Work deferred until the current autorelease pool is cleared: how native code leaves a
// garbage-collection finalizer before it touches script objects.
class CleanupTask : public kite::Ref {
public:
    static void deferToPoolClear(const std::function<void()>& task);
    ~CleanupTask() override;

private:
    CleanupTask() = default;

    std::function<void()> _task;
};

}  // namespace se
