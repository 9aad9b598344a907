/*
 * Keeps the pools in a vector whose back is the current one; pools enter and leave through their
 * own constructor and destructor.
 */
#include "foundation/AutoreleasePoolStack.h"

#include <algorithm>
#include <new>

#include "foundation/AutoreleasePool.h"

namespace kite {

namespace {
constexpr size_t kReservedPools = 10;
const char* const kFirstPoolName = "autorelease pool";

AutoreleasePoolStack* instance = nullptr;
}  // namespace

AutoreleasePoolStack::AutoreleasePoolStack() { _pools.reserve(kReservedPools); }

AutoreleasePoolStack* AutoreleasePoolStack::getInstance() {
    if (instance == nullptr) {
        instance = new (std::nothrow) AutoreleasePoolStack();
        // Published before the first pool exists: its constructor pushes itself through
        // getInstance and must find the stack.
        if (instance != nullptr) new (std::nothrow) AutoreleasePool(kFirstPoolName);
    }
    return instance;
}

AutoreleasePool* AutoreleasePoolStack::getCurrentPool() const {
    return _pools.empty() ? nullptr : _pools.back();
}

void AutoreleasePoolStack::push(AutoreleasePool* pool) { _pools.push_back(pool); }

void AutoreleasePoolStack::pop(AutoreleasePool* pool) {
    // Searched from the back, and a pool may leave from the middle. A reverse iterator's base()
    // lies one past its element, hence the step: with a, b, c and b found, b is erased, not c. An
    // unknown pool changes nothing.
    auto found = std::find(_pools.rbegin(), _pools.rend(), pool);
    if (found != _pools.rend()) _pools.erase(std::next(found).base());
}

}  // namespace kite
