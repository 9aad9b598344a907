#include "app/player/RunTimeout.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "host/app/HostApplication.h"
#include "host/app/RunLoop.h"
#include "scripting/jswrapper/ScriptEngine.h"

namespace kite {
namespace player {

namespace {

// How often script is stopped again after the limit: script that other callbacks of the
// frame start anew must not hold the ending application up either.
constexpr std::chrono::milliseconds kRestopInterval(100);

}  // namespace

std::atomic<bool> RunTimeout::_expired{false};

RunTimeout::~RunTimeout() {
    if (!_thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    _thread.join();
}

void RunTimeout::start(double seconds) {
    _seconds = seconds;
    followEngine();
    _thread = std::thread([this] { watch(); });
}

// The engine can be cleaned up and started again (a game's restart): the isolate the
// watch may touch is the one between the two hooks, which add themselves again each time.
void RunTimeout::followEngine() {
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    engine->addAfterInitHook([this] {
        std::lock_guard<std::mutex> lock(_mutex);
        _script = se::ScriptInterrupt::current();
    });
    engine->addBeforeCleanupHook([this] {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _script = se::ScriptInterrupt();
        }
        followEngine();
    });
}

void RunTimeout::watch() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(_seconds);
    std::unique_lock<std::mutex> lock(_mutex);
    if (_wake.wait_until(lock, deadline, [this] { return _stopping; })) return;
    _expired = true;
    _script.stopWithStack(printStack, this);
    host::RunLoop::getMain().post([] { host::HostApplication::getShared().terminate(); });
    while (!_wake.wait_for(lock, kRestopInterval, [this] { return _stopping; })) {
        _script.stop();
    }
}

// On the script's thread, at the next point where script can be interrupted.
void RunTimeout::printStack(const std::string& stack, void* data) {
    const RunTimeout* timeout = static_cast<const RunTimeout*>(data);
    std::fprintf(stderr, "kite-player: --timeout %g: the script was stopped after %g seconds, at:\n%s\n",
                 timeout->_seconds, timeout->_seconds, stack.empty() ? "(no script was running)" : stack.c_str());
    std::fflush(stderr);
}

}  // namespace player
}  // namespace kite
