#include "host/gl/XConnection.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>

namespace kite {

namespace {

// Long enough for a server that is resetting, also on a machine so busy that the reset
// takes seconds; a server that is not there costs this wait once.
constexpr auto kRetryFor = std::chrono::seconds(10);
constexpr auto kRetryEvery = std::chrono::milliseconds(50);

}  // namespace

_XDisplay* XConnection::get() {
    static std::map<std::string, Display*> connections;
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') return nullptr;
    // A server that never answered is not asked again: each asking costs the retry time.
    auto found = connections.find(name);
    if (found == connections.end()) found = connections.emplace(name, open(name)).first;
    return found->second;
}

_XDisplay* XConnection::open(const char* name) {
    const auto deadline = std::chrono::steady_clock::now() + kRetryFor;
    for (;;) {
        if (Display* display = XOpenDisplay(name)) return display;
        if (std::chrono::steady_clock::now() >= deadline) return nullptr;
        std::this_thread::sleep_for(kRetryEvery);
    }
}

}  // namespace kite
