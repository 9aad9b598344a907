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
    // Ask the caches ahead for what the object's next update or render reads. A frame walks
    // hundreds of objects whose parts lie apart on the heap; the manager calls stage 0 of an
    // object kPrefetchStages objects before its turn and each later stage one object nearer,
    // so a stage may read what the stage before asked for and ask for what that points to.
    // Only ever asks: nothing an object holds changes. None by default.
    static constexpr int kPrefetchStages = 4;
    virtual void prefetchForUpdate(int stage) const { (void)stage; }
    virtual void prefetchForRender(int stage) const { (void)stage; }
};

}  // namespace middleware
}  // namespace kite
