#pragma once

#include <thread>

namespace kite {
namespace host {

// The application's main thread: the one that loaded the program, unless the application
// names another before it starts.
class MainThread {
public:
    static bool isCurrent();
    static void markCurrent();
    static std::thread::id getId();
};

}  // namespace host
}  // namespace kite
