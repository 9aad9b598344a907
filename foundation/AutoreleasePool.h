#pragma once

#include <string>
#include <vector>

#include "foundation/AutoreleasePoolStack.h"

namespace kite {

class Ref;

// Objects whose last owner is the current frame: every autorelease adds one entry, and
// clear releases each entry once. The main loop clears the current pool after every frame.
class AutoreleasePool {
public:
    // Pushes the new pool onto the stack, making it the current one.
    explicit AutoreleasePool(const std::string& name);
    // Releases what is still managed and leaves the stack.
    ~AutoreleasePool();

    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    // Appends even when the object is already managed: each entry is one reference.
    void addObject(Ref* object);
    // Releases the managed objects in the order they were added. Objects autoreleased
    // during the clear (by destructors, say) wait for the next clear.
    void clear();

    const std::string& getName() const { return _name; }
    size_t getObjectCount() const { return _managedObjects.size(); }

private:
    std::vector<Ref*> _managedObjects;
    std::string _name;
};

}  // namespace kite
