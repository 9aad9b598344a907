/*
 * Keeps a list of object pointers, each standing for one pending release, and stays registered
 * with the pool stack while the pool lives.
 */
#include "foundation/AutoreleasePool.h"

#include <utility>

#include "foundation/Ref.h"

namespace kite {

namespace {
// Enough for a typical frame without regrowth.
constexpr size_t kReservedObjects = 150;
}  // namespace

AutoreleasePool::AutoreleasePool(const std::string& name) : _name(name) {
    _managedObjects.reserve(kReservedObjects);
    AutoreleasePoolStack* stack = AutoreleasePoolStack::getInstance();
    if (stack != nullptr) stack->push(this);
}

AutoreleasePool::~AutoreleasePool() {
    clear();
    AutoreleasePoolStack* stack = AutoreleasePoolStack::getInstance();
    if (stack != nullptr) stack->pop(this);
}

void AutoreleasePool::addObject(Ref* object) { _managedObjects.push_back(object); }

void AutoreleasePool::clear() {
    // The list is moved out first, so a release that autoreleases another object appends to the
    // fresh vector and cannot invalidate the loop below.
    std::vector<Ref*> releasing = std::move(_managedObjects);
    _managedObjects = std::vector<Ref*>();
    _managedObjects.reserve(kReservedObjects);
    for (Ref* object : releasing) object->release();
}

}  // namespace kite
