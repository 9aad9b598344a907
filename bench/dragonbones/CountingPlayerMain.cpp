// kite-player as it is, with a counting heap: script reads the process's heap allocations
// (__heapAllocations()) and the calling thread's CPU time (__threadCpuMs()), so a benchmark
// game can measure its own frame's work. Built for the benchmarks only.
#include <ctime>

#include "app/AppController.h"
#include "app/player/LifecycleLogService.h"
#include "app/player/Player.h"
#include "host/app/ApplicationMain.h"
#include "scripting/jswrapper/SeApi.h"
#include "shell/ShellClasses.h"
#include "tests/support/CountingAllocator.h"

// The source path the failure lines name.
constexpr const char* kMessageSource = "bench/CountingPlayerMain.cpp";

namespace {

bool heapAllocations(se::State& s) {
    s.rval().setNumber(static_cast<double>(heapAllocationCount()));
    return true;
}
SE_BIND_FUNC(heapAllocations)

bool threadCpuMs(se::State& s) {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    s.rval().setNumber(static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6);
    return true;
}
SE_BIND_FUNC(threadCpuMs)

bool registerCounters(se::Object* global) {
    global->defineFunction("__heapAllocations", _SE(heapAllocations));
    global->defineFunction("__threadCpuMs", _SE(threadCpuMs));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    kite::player::Player player;
    const int status = player.configure(argc, argv);
    if (status >= 0) return status;
    se::ScriptEngine::getInstance()->addRegisterCallback(registerCounters);
    AppController::registerClass();
    kite::player::LifecycleLogService::registerClass();
    registerShellClasses();
    return kite::host::applicationMain(argc, argv, nullptr, AppController::kClassName);
}
