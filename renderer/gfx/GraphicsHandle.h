#pragma once

#include "foundation/Ref.h"

#include <cstdint>
#include <new>

namespace kite {
namespace renderer {

// A reference-counted owner of one OpenGL ES object name (0 = no GL object yet).
class GraphicsHandle : public Ref {
public:
    uint32_t getHandle() const { return _glID; }

protected:
    GraphicsHandle() = default;

    // Allocates without throwing and runs init(args...); the new object is handed to the
    // current autorelease pool, or null when it could not be made.
    template <typename T, typename... Args>
    static T* createAutoreleased(Args&&... args) {
        T* object = new (std::nothrow) T();
        if (object == nullptr) return nullptr;
        if (!object->init(static_cast<Args&&>(args)...)) {
            delete object;
            return nullptr;
        }
        object->autorelease();
        return object;
    }

    uint32_t _glID = 0;
};

}  // namespace renderer
}  // namespace kite
