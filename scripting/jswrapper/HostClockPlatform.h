/*
 * Wraps another v8::Platform and forwards its calls, replacing only the wall clock that script
 * dates are read from. Tasks, workers and memory hooks stay with the inner platform, so scheduling
 * works as it would without the wrapper.
 */
#pragma once

#include <libplatform/libplatform.h>
#include <v8.h>

#include <memory>

namespace se {

// V8's default platform with the wall clock of the host: script dates ("Date.now()",
// "new Date()") read the same clock as the rest of the runtime, so a virtual-time run
// sees the dates it was started with.
class HostClockPlatform : public v8::Platform {
public:
    // Takes ownership of the inner platform, which must not be null: the forwarding methods use it
    // unchecked.
    explicit HostClockPlatform(std::unique_ptr<v8::Platform> inner) : _inner(std::move(inner)) {}

    double CurrentClockTimeMillis() override;

    v8::PageAllocator* GetPageAllocator() override { return _inner->GetPageAllocator(); }
    // Hooks with a default in v8::Platform are forwarded as well; without the override V8 would
    // get that default instead of the inner platform's answer.
    v8::ZoneBackingAllocator* GetZoneBackingAllocator() override { return _inner->GetZoneBackingAllocator(); }
    void OnCriticalMemoryPressure() override { _inner->OnCriticalMemoryPressure(); }
    bool OnCriticalMemoryPressure(size_t length) override { return _inner->OnCriticalMemoryPressure(length); }
    int NumberOfWorkerThreads() override { return _inner->NumberOfWorkerThreads(); }
    std::shared_ptr<v8::TaskRunner> GetForegroundTaskRunner(v8::Isolate* isolate) override {
        return _inner->GetForegroundTaskRunner(isolate);
    }
    void CallOnWorkerThread(std::unique_ptr<v8::Task> task) override { _inner->CallOnWorkerThread(std::move(task)); }
    void CallBlockingTaskOnWorkerThread(std::unique_ptr<v8::Task> task) override {
        _inner->CallBlockingTaskOnWorkerThread(std::move(task));
    }
    void CallLowPriorityTaskOnWorkerThread(std::unique_ptr<v8::Task> task) override {
        _inner->CallLowPriorityTaskOnWorkerThread(std::move(task));
    }
    // The delay is in seconds, unlike the milliseconds of CurrentClockTimeMillis.
    void CallDelayedOnWorkerThread(std::unique_ptr<v8::Task> task, double delayInSeconds) override {
        _inner->CallDelayedOnWorkerThread(std::move(task), delayInSeconds);
    }
    bool IdleTasksEnabled(v8::Isolate* isolate) override { return _inner->IdleTasksEnabled(isolate); }
    std::unique_ptr<v8::JobHandle> PostJob(v8::TaskPriority priority, std::unique_ptr<v8::JobTask> task) override {
        return _inner->PostJob(priority, std::move(task));
    }
    // Stays on the inner platform's clock, so V8's interval timing does not follow the host's wall
    // clock.
    double MonotonicallyIncreasingTime() override { return _inner->MonotonicallyIncreasingTime(); }
    StackTracePrinter GetStackTracePrinter() override { return _inner->GetStackTracePrinter(); }
    v8::TracingController* GetTracingController() override { return _inner->GetTracingController(); }
    void DumpWithoutCrashing() override { _inner->DumpWithoutCrashing(); }
    v8::HighAllocationThroughputObserver* GetHighAllocationThroughputObserver() override {
        return _inner->GetHighAllocationThroughputObserver();
    }

private:
    std::unique_ptr<v8::Platform> _inner;
};

}  // namespace se
