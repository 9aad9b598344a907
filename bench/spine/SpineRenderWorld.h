#pragma once

#include "bench/renderer/GLStub.h"
#include "foundation/AutoreleasePool.h"
#include "host/gl/GLSurface.h"
#include "spine/integration/KiteTextureLoader.h"
#include "tests/renderer/scene/NodePoolBuilder.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace kite {
namespace middleware {
class IMiddleware;
class Texture2D;
}  // namespace middleware
namespace renderer {
class CustomAssembler;
class DeviceGraphics;
class EffectVariant;
class Texture2D;
}  // namespace renderer
}  // namespace kite

namespace spine {
class Atlas;
class AttachmentLoader;
class SkeletonData;
}  // namespace spine

namespace kite {
namespace bench {

// The uuid the benchmark skeleton is recorded under for cache-mode players.
constexpr const char* kBenchmarkUuid = "benchmark";

// Everything a frame needs: a GL context and device, the page texture, the benchmark
// skeleton data (a root and 6 chains of 10 bones, 60 regions on one page), and one node
// with a custom assembler per skeleton, playing "loop" in real time or from a shared cache.
class RenderWorld {
public:
    // RealTimeRecorded plays in real time, as RealTime, data that is also recorded under
    // kBenchmarkUuid for a cache to bake.
    enum class Mode { RealTime, SharedCache, DataOnly, RealTimeRecorded };

    RenderWorld() = default;
    RenderWorld(const RenderWorld&) = delete;
    RenderWorld& operator=(const RenderWorld&) = delete;
    ~RenderWorld();

    // With a stagger, skeleton i's track starts stagger * i seconds in: out of step, as in a
    // game, so no two skeletons pose the same time (real time only).
    bool open(int skeletons, Mode mode, float stagger = 0);
    // One frame of the manager's passes, as the render flow runs them: update, then render.
    void frame();
    void update();
    void render();
    size_t batches() const;
    // Runs the benchmark's frames: microseconds per skeleton-frame, batches per skeleton and
    // heap allocations per frame.
    void measureFrames(benchmark::State& state, int skeletons);

private:
    void addSkeleton(renderer::NodeProxy* node, Mode mode, float startTime);

    std::unique_ptr<GLSurface> _surface;
    std::unique_ptr<AutoreleasePool> _pool;
    renderer::DeviceGraphics* _device = nullptr;
    renderer::Texture2D* _native = nullptr;
    spine::KiteTextureLoader _textureLoader;
    spine::Atlas* _atlas = nullptr;
    spine::AttachmentLoader* _loader = nullptr;
    spine::SkeletonData* _data = nullptr;  // owned until recorded
    spine::SkeletonData* _played = nullptr;
    renderer::EffectVariant* _effect = nullptr;
    renderer::test::NodePoolBuilder _nodes;
    std::vector<Ref*> _skeletons;
    std::vector<renderer::CustomAssembler*> _assemblers;
};

// The renderer's frame without the upload of its buffers.
using GLStubbed = renderer::stub::GLStubbed;

}  // namespace bench
}  // namespace kite
