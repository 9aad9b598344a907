/*
 * Checks ids, indices and objects that come from script before they reach the memory pools,
 * assemblers and render flow. The plain operations return an Outcome, either a refusal with its
 * text or done after forwarding the call. The two constructors read their arguments from the
 * State, report failures through the WrapperSite and attach the new native object to the call. In
 * each case the checks come before the native call, so a refused request changes nothing in the
 * native object.
 */
#include "bindings/renderer/manual/SceneGraphArguments.h"

#include <new>

#include "bindings/core/NativeObjects.h"
#include "bindings/core/ScriptConversions.h"
#include "bindings/core/WrapperSite.h"
#include "renderer/core/Camera.h"
#include "renderer/core/EffectBase.h"
#include "renderer/core/ForwardRenderer.h"
#include "renderer/core/Scene.h"
#include "renderer/gfx/DeviceGraphics.h"
#include "renderer/gfx/GLDispatch.h"
#include "renderer/gfx/InputAssembler.h"
#include "renderer/scene/AssemblerSprite.h"
#include "renderer/scene/MemPool.h"
#include "renderer/scene/MeshAssembler.h"
#include "renderer/scene/NodeMemPool.h"
#include "renderer/scene/NodeProxy.h"
#include "renderer/scene/RenderDataList.h"
#include "renderer/scene/RenderFlow.h"
#include "scripting/jswrapper/NativeLifetime.h"
#include "scripting/jswrapper/State.h"

namespace kite {
namespace bindings {

using renderer::SharedArray;

namespace {

// Shared by the four pool operations below, for updates and removals alike.
constexpr const char* kUnitOutOfPool = "unit id is not a place of the pool\n";

// An id the pool can place: one of its places or the next one.
bool placeable(long unitID, size_t places) { return unitID >= 0 && static_cast<size_t>(unitID) <= places; }

// Stricter than placeable, since only an existing place can be removed: with 3 places, ids 0 to 2
// pass here, while placeable also takes 3, the next free one. Larger ids fail both, so an update
// cannot leave a gap.
bool isPlace(long unitID, size_t places) { return unitID >= 0 && static_cast<size_t>(unitID) < places; }

// A missing argument becomes a default Value, so the constructors can convert by position without
// checking the count first; the conversion then decides whether that is acceptable.
se::Value argumentAt(const se::State& s, size_t index) {
    return index < s.args().size() ? s.args()[index] : se::Value();
}

}  // namespace

// Fails in two ways: a value that does not convert returns false and leaves `refusal` alone, while
// a number out of range also sets its text. `out` is 0 after either failure.
bool RecordIndex::from(const se::Value& v, unsigned long* out, const char** refusal) {
    long index = 0;
    *out = 0;
    if (!seval_to_long(v, &index)) return false;
    // The range is tested while the index is still signed; after the cast, -1 would be a huge
    // unsigned number. kMaxRecordIndex itself is accepted.
    if (index < 0 || index > kMaxRecordIndex) {
        *refusal = "index out of range\n";
        return false;
    }
    *out = static_cast<unsigned long>(index);
    return true;
}

Outcome updateCommonData(renderer::MemPool* pool, long unitID, const SharedArray::Source& unitInfo,
                         const SharedArray::Source& slotInfo) {
    // The place count is read on each call, because the limit moves as the pool changes.
    if (!placeable(unitID, pool->getCommonPlaceCount())) return Outcome::refused(kUnitOutOfPool);
    pool->updateCommonData(static_cast<size_t>(unitID), unitInfo, slotInfo);
    return Outcome::done();
}

Outcome removeCommonData(renderer::MemPool* pool, long unitID) {
    if (!isPlace(unitID, pool->getCommonPlaceCount())) return Outcome::refused(kUnitOutOfPool);
    pool->removeCommonData(static_cast<size_t>(unitID));
    return Outcome::done();
}

Outcome updateNodeData(renderer::NodeMemPool* pool, long unitID, const SharedArray::Source& dirty,
                       const SharedArray::Source& trs, const SharedArray::Source& localMat,
                       const SharedArray::Source& worldMat, const SharedArray::Source& parent,
                       const SharedArray::Source& zOrder, const SharedArray::Source& cullingMask,
                       const SharedArray::Source& opacity, const SharedArray::Source& is3D,
                       const SharedArray::Source& node, const SharedArray::Source& skew) {
    // The same rule as for common data, measured against the size of the node pool: an id equal to
    // the size is accepted, one beyond it is refused before any of the arrays is passed on.
    if (!placeable(unitID, pool->getNodePool().size())) return Outcome::refused(kUnitOutOfPool);
    pool->updateNodeData(static_cast<size_t>(unitID), dirty, trs, localMat, worldMat, parent, zOrder, cullingMask,
                         opacity, is3D, node, skew);
    return Outcome::done();
}

Outcome removeNodeData(renderer::NodeMemPool* pool, long unitID) {
    // Unlike the update, an id equal to the pool size is refused here: there is no node data at
    // that place yet.
    if (!isPlace(unitID, pool->getNodePool().size())) return Outcome::refused(kUnitOutOfPool);
    pool->removeNodeData(static_cast<size_t>(unitID));
    return Outcome::done();
}

// Builds a proxy for one slot of one unit in the node pool. Both numbers must convert and name an
// existing slot before anything is allocated.
bool constructNodeProxy(se::State& s, const WrapperSite& site) {
    long unitID = 0, index = 0;
    std::string id, name;
    bool ok = seval_to_long(argumentAt(s, 0), &unitID);
    // `&=` does not short-circuit, so the index is converted even when the unit id has failed.
    // Only these two numbers decide `ok`; id and name do not.
    ok &= seval_to_long(argumentAt(s, 1), &index);
    seval_to_std_string(argumentAt(s, 2), &id);
    seval_to_std_string(argumentAt(s, 3), &name);
    if (!ok) {
        site.reportBadArguments();
        return false;
    }
    renderer::NodeMemPool* pool = renderer::NodeMemPool::getInstance();
    // A missing pool and a negative id both end up as a null unit, so one refusal covers them and
    // an unknown unit.
    const renderer::UnitNode* unit =
        pool != nullptr && unitID >= 0 ? pool->getNodeUnit(static_cast<size_t>(unitID)) : nullptr;
    // The null test must stay first, since slotCount() is read through `unit`. With 8 slots,
    // indices 0 to 7 pass and 8 is refused.
    if (unit == nullptr || index < 0 || static_cast<size_t>(index) >= unit->slotCount()) {
        site.reportRefusal("the slot is not in the node pool\n");
        return false;
    }
    // std::nothrow makes a failed allocation return null instead of throwing, hence the check
    // before adoption.
    auto* proxy = new (std::nothrow)
        renderer::NodeProxy(static_cast<size_t>(unitID), static_cast<size_t>(index), id, name);
    if (proxy != nullptr) se::adoptConstructedNative(s, proxy);
    return true;
}

bool constructRenderFlow(se::State& s, const WrapperSite& site) {
    renderer::DeviceGraphics* device = nullptr;
    renderer::Scene* scene = nullptr;
    renderer::ForwardRenderer* forward = nullptr;
    bool ok = nativeFromScript(argumentAt(s, 0), &device);
    // All three conversions run whatever the earlier results, and a single report covers any
    // failure among them.
    ok &= nativeFromScript(argumentAt(s, 1), &scene);
    ok &= nativeFromScript(argumentAt(s, 2), &forward);
    if (!ok) {
        site.reportBadArguments();
        return false;
    }
    auto* flow = new (std::nothrow) renderer::RenderFlow(device, scene, forward);
    if (flow != nullptr) se::adoptConstructedNative(s, flow);
    return true;
}

// The pool is required only when there is a root; a null root goes on to render without that
// check. A refused frame is neither rendered nor flushed.
Outcome renderFrame(renderer::RenderFlow* flow, renderer::NodeProxy* root, float dt, renderer::Camera* camera) {
    // The frame walks the process-wide pool: without one there is nothing to walk.
    if (root != nullptr && renderer::NodeMemPool::getInstance() == nullptr) {
        return Outcome::refused("no node memory pool to render\n");
    }
    flow->render(root, dt, camera);
    // The frame is complete: the driver gets it now. A driver with a thread of its own
    // starts on it there, instead of running it on this thread when the view swaps or
    // reads GL state back.
    renderer::gl.Flush();
    return Outcome::done();
}

// The effect is checked here, before the assembler is touched; the index is passed on unchanged.
Outcome updateCustomEffect(renderer::CustomAssembler* assembler, unsigned long index, renderer::EffectBase* effect) {
    if (effect == nullptr) return Outcome::refused("an effect is required\n");
    assembler->updateEffect(index, effect);
    return Outcome::done();
}

Outcome updateIAData(renderer::MeshAssembler* assembler, unsigned long index, renderer::VertexFormat* format,
                     const SharedArray::Source& vertices, const SharedArray::Source& indices) {
    // A null format is accepted only if this index already has an input assembler with a vertex
    // buffer. On the first update of an index there is neither, so the format must be given; later
    // updates may omit it. The null test on `ia` has to precede the buffer lookup.
    const renderer::InputAssembler* ia = assembler->getIA(index);
    if (format == nullptr && (ia == nullptr || ia->getVertexBuffer() == nullptr)) {
        return Outcome::refused("a vertex format is required for new vertices\n");
    }
    assembler->updateIAData(index, format, vertices, indices);
    return Outcome::done();
}

}  // namespace bindings
}  // namespace kite
