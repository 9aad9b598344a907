/*
 * Sets up a world of animated skeletons around a live GL context, steps it frame by frame and
 * measures those frames. The context comes first, then the device, the page texture, the atlas,
 * the skeleton data and last the nodes, since each step uses what the earlier ones made. Frames go
 * through the middleware manager, which is a singleton, and the page texture is a file-level
 * variable, so one world at a time is the rule. Teardown releases the players before the
 * singletons and data they draw on.
 */
#include "SpineRenderWorld.h"
#include "SpineWorkload.h"

#include "middleware/MiddlewareManager.h"
#include "middleware/Texture2D.h"
#include "renderer/core/EffectVariant.h"
#include "renderer/gfx/DeviceGraphics.h"
#include "renderer/gfx/Texture2D.h"
#include "renderer/scene/CustomAssembler.h"
#include "spine/integration/KiteAtlasAttachmentLoader.h"
#include "spine/integration/SkeletonAnimation.h"
#include "spine/integration/SkeletonCacheAnimation.h"
#include "spine/integration/SkeletonCacheMgr.h"
#include "spine/integration/SkeletonDataMgr.h"
#include "spine/integration/SpineHooks.h"
#include "spine/runtime/AnimationState.h"
#include "spine/runtime/Atlas.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/SkeletonData.h"
#include "spine/runtime/SkeletonJson.h"
#include "tests/support/CountingAllocator.h"

#include <fstream>
#include <sstream>
#include <string>

namespace kite {
namespace bench {

namespace {
// The resolver is a plain function without a context argument, so the texture reaches it through
// this variable. It must be set before the atlas is built.
middleware::Texture2D* pageTexture = nullptr;
middleware::Texture2D* resolveEveryPage(const char*) { return pageTexture; }

// A file that cannot be opened gives an empty string and no error, so the failure shows only in
// what the caller makes of the text.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(KITE_SPINE_FIXTURES) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
}  // namespace

// A false return can leave the world half built; the destructor copes, as it checks or deletes
// pointers that start out null.
bool RenderWorld::open(int skeletons, Mode mode, float stagger) {
    _surface = GLSurface::create(GLSurface::Options());
    if (!_surface || !_surface->makeCurrent()) return false;
    _pool = std::make_unique<AutoreleasePool>("spine render bench pool");
    _device = renderer::DeviceGraphics::getInstance();
    std::vector<uint8_t> white(4 * 4 * 4, 255);
    renderer::Texture::Options options;
    options.glInternalFormat = options.glFormat = 6408;
    options.images = {{white.data(), white.size()}};
    _native = new renderer::Texture2D();
    _native->init(_device, options);
    pageTexture = new middleware::Texture2D();
    pageTexture->setNativeTexture(_native);
    const std::string atlasText = fixture("benchmark.atlas");
    // The resolver is installed just for the atlas constructor and taken out again, so later
    // atlases do not get this world's texture.
    spine::setAtlasTextureResolver(resolveEveryPage);
    _atlas = new spine::Atlas(atlasText.data(), static_cast<int>(atlasText.size()), "", &_textureLoader);
    spine::setAtlasTextureResolver(nullptr);
    _loader = new spine::KiteAtlasAttachmentLoader(_atlas);
    spine::SkeletonJson reader(_loader);
    _data = reader.readSkeletonData(fixture("benchmark.json").c_str());
    if (_data == nullptr) return false;
    _played = _data;
    if (mode != Mode::RealTime) {
        // The record owns them from here on.
        spine::SkeletonDataMgr::getInstance()->setSkeletonData(kBenchmarkUuid, _data, _atlas, _loader, {});
        // Clearing the three pointers keeps the destructor from deleting what the record now owns;
        // _played still points at the data for addSkeleton.
        _data = nullptr;
        _atlas = nullptr;
        _loader = nullptr;
    }
    _effect = new renderer::EffectVariant();
    // No nodes or players are made in this mode, so the skeleton count and the stagger have no
    // effect.
    if (mode == Mode::DataOnly) return true;
    const size_t unit = _nodes.addUnit(static_cast<size_t>(skeletons));
    for (int i = 0; i < skeletons; ++i) addSkeleton(_nodes.addNode(unit), mode, stagger * static_cast<float>(i));
    return true;
}

void RenderWorld::addSkeleton(renderer::NodeProxy* node, Mode mode, float startTime) {
    auto* assembler = new renderer::CustomAssembler();
    node->setAssembler(assembler);
    // This gives up the creator's reference. _assemblers holds bare pointers, which stay usable
    // only as long as the nodes keep their assemblers.
    assembler->release();
    _assemblers.push_back(assembler);
    if (mode == Mode::RealTime || mode == Mode::RealTimeRecorded) {
        auto* animation = new spine::SkeletonAnimation();
        animation->initWithSkeleton(new spine::Skeleton(_played), true);
        animation->bindNodeProxy(node);
        animation->setEffect(_effect);
        animation->setAnimation(0, "loop", true);
        // Moves the track ahead before the first frame: with a stagger of 0.5, skeleton 3 begins
        // 1.5 seconds in. Cached players below ignore startTime.
        if (startTime != 0) animation->getState()->update(startTime);
        _skeletons.push_back(animation);
        return;
    }
    auto* player = new spine::SkeletonCacheAnimation(kBenchmarkUuid, true);
    player->bindNodeProxy(node);
    player->setEffect(_effect);
    player->setAnimation("loop", true);
    _skeletons.push_back(player);
}

RenderWorld::~RenderWorld() {
    for (Ref* skeleton : _skeletons) skeleton->release();
    spine::SkeletonCacheMgr::destroyInstance();
    middleware::MiddlewareManager::destroyInstance();
    spine::SkeletonDataMgr::destroyInstance();
    delete _data;
    delete _atlas;
    delete _loader;
    if (_effect != nullptr) _effect->release();
    if (pageTexture != nullptr) pageTexture->release();
    pageTexture = nullptr;
    if (_native != nullptr) _native->release();
    // Draining the pool runs the releases still pending while the device exists; destroying the
    // device first would leave them without it.
    _pool.reset();
    if (_device != nullptr) renderer::DeviceGraphics::destroy();
}

void RenderWorld::frame() {
    update();
    render();
}

// The step is fixed, so the animation advances equally per frame however long the frame took.
void RenderWorld::update() { middleware::MiddlewareManager::getInstance()->update(1.0f / 60); }

void RenderWorld::render() { middleware::MiddlewareManager::getInstance()->render(1.0f / 60); }

size_t RenderWorld::batches() const {
    size_t total = 0;
    for (const renderer::CustomAssembler* assembler : _assemblers) total += assembler->getIACount();
    return total;
}

void RenderWorld::measureFrames(benchmark::State& state, int skeletons) {
    size_t allocations = 0;
    size_t frames = 0;
    // The timer spans the whole loop, while the heap count is read right around frame(), which
    // leaves out allocations made between iterations.
    const double seconds = secondsOf([&] {
        for (auto _ : state) {
            const size_t before = heapAllocationCount();
            frame();
            allocations += heapAllocationCount() - before;
            ++frames;
        }
    });
    // 600 frames of 100 skeletons are shared out over 60,000 skeleton-frames. Without a single
    // frame the result is 0 instead of a division by zero.
    state.counters["us_per_skeleton_frame"] = frames > 0 ? wallMicrosecondsPer(seconds, static_cast<double>(frames) * skeletons) : 0;
    state.counters["batches_per_skeleton"] = static_cast<double>(batches()) / skeletons;
    state.counters["allocations_per_frame"] =
        frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
}

}  // namespace bench
}  // namespace kite
