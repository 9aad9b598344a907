#pragma once

#include <cstdint>

namespace kite {
namespace middleware {

// An object that the middleware manager advances and renders every frame (skeletons,
// armatures, particle systems).
class IMiddleware {
public:
    virtual ~IMiddleware() = default;
    virtual void update(float dt) = 0;
    // Writes the object's geometry into the shared mesh buffers.
    virtual void render(float dt) = 0;
    virtual uint32_t getRenderOrder() const = 0;
};

}  // namespace middleware
}  // namespace kite
