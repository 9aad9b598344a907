#include "host/app/MainThread.h"

#include <atomic>

namespace kite {
namespace host {

namespace {
// Static initialisation runs on the thread that loads the program.
std::thread::id& mainThreadId() {
    static std::thread::id id = std::this_thread::get_id();
    return id;
}
const std::thread::id loadedOn = mainThreadId();
}  // namespace

bool MainThread::isCurrent() { return std::this_thread::get_id() == mainThreadId(); }
void MainThread::markCurrent() { mainThreadId() = std::this_thread::get_id(); }
std::thread::id MainThread::getId() { return mainThreadId(); }

}  // namespace host
}  // namespace kite
