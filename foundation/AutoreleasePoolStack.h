#pragma once

#include <vector>

namespace kite {

class AutoreleasePool;

// The single stack of autorelease pools; the last pool is the current one. Created on
// first use together with the first pool, "autorelease pool", and never destroyed.
class AutoreleasePoolStack {
public:
    // Null only when the stack itself could not be allocated.
    static AutoreleasePoolStack* getInstance();

    AutoreleasePool* getCurrentPool() const;
    bool isEmpty() const { return _pools.empty(); }

    // Called by the pool's own constructor and destructor.
    void push(AutoreleasePool* pool);
    void pop(AutoreleasePool* pool);

private:
    AutoreleasePoolStack();

    std::vector<AutoreleasePool*> _pools;
};

}  // namespace kite
