/*
 * Runs the stored function from its destructor, so the task fires when the autorelease pool
 * releases the object's last reference.
 */
#include "scripting/jswrapper/CleanupTask.h"

#include <new>

namespace se {

void CleanupTask::deferToPoolClear(const std::function<void()>& task) {
    auto* cleanupTask = new (std::nothrow) CleanupTask();
    if (cleanupTask == nullptr) return;
    cleanupTask->_task = task;
    cleanupTask->autorelease();
}

CleanupTask::~CleanupTask() {
    if (_task) _task();
    _task = nullptr;
}

}  // namespace se
