/*
 * Describes at compile time how script reaches the scene graph's native classes: each constant
 * joins a class to its script name, parent class, constructor, finalizer and method rows. A row
 * points at a native member where one plain call is enough, and at a free function where the
 * script's form differs from the native one. The tables do nothing by themselves; they take effect
 * when the namespace's registration passes them to `registerModule`, and the order given there
 * counts, not the order in which they stand here.
 */
#pragma once

// The `renderer` tables of the scene graph's side: memory pools, node proxies, render
// data lists, the render flow and the assemblers, registered in the namespace's order.
// Typed arrays are bound in place after their element type is checked, and ids and
// indexes after they are checked against what they address (SceneGraphArguments.h).
// Included by the namespace's registration only.

#include "bindings/core/ClassBinding.h"
#include "bindings/renderer/manual/RendererModule.h"
#include "bindings/renderer/manual/SceneGraphArguments.h"
#include "renderer/core/Camera.h"
#include "renderer/core/EffectBase.h"
#include "renderer/gfx/IndexBuffer.h"
#include "renderer/gfx/VertexBuffer.h"
#include "renderer/gfx/VertexFormat.h"
#include "renderer/scene/Assembler.h"
#include "renderer/scene/AssemblerBase.h"
#include "renderer/scene/AssemblerSprite.h"
#include "renderer/scene/CustomAssembler.h"
#include "renderer/scene/MaskAssembler.h"
#include "renderer/scene/MemPool.h"
#include "renderer/scene/MeshAssembler.h"
#include "renderer/scene/NodeMemPool.h"
#include "renderer/scene/NodeProxy.h"
#include "renderer/scene/Particle3DAssembler.h"
#include "renderer/scene/RenderDataList.h"
#include "renderer/scene/RenderFlow.h"
#include "renderer/scene/SimpleSprite2D.h"
#include "renderer/scene/SimpleSprite3D.h"
#include "renderer/scene/SlicedSprite2D.h"
#include "renderer/scene/SlicedSprite3D.h"
#include "renderer/scene/TiledMapAssembler.h"

namespace kite {
namespace bindings {
namespace scenegraph {

using namespace kite::renderer;

// Script can only raise these two flags, never lower them.
inline void ignoreWorldMatrix(Assembler* self) { self->ignoreWorldMatrix(true); }
// Has no flag parameter, so no value from script can reach the native setter as false.
inline void ignoreOpacityFlag(Assembler* self) { self->ignoreOpacityFlag(true); }

// ---- memory pools, node proxies, render data, the render flow ----

inline constexpr auto kMemPool = bindClass<RendererModule, MemPool>("MemPool", constructor<>, finalizer)
    .rows(method("removeCommonData", &bindings::removeCommonData),
          method("updateCommonData", &bindings::updateCommonData).args<Std, Uint16Array, Uint16Array>());

// The conversions in `args` go by position: one standard value, then eleven buffers. Reordering
// the parameters of `updateNodeData` without reordering this list would check a buffer against the
// wrong element type. With `MemPool` as parent, `removeCommonData` and `updateCommonData` are
// available on this class too, so they are not repeated.
inline constexpr auto kNodeMemPool =
    bindClass<RendererModule, NodeMemPool, MemPool>("NodeMemPool", constructor<>, finalizer)
        .rows(method("removeNodeData", &bindings::removeNodeData),
              method("updateNodeData", &bindings::updateNodeData)
                  .args<Std, Uint32Array, Float32Array, Float32Array, Float32Array, Uint32Array, Int32Array,
                        MaskArray, ByteArray, ByteArray, NodeRefArray, Float32Array>());

// `constructedBy` puts `constructNodeProxy` in the place of the plain constructor that most tables
// here use, so script's `new` runs that function. The rows name no conversions, which leaves their
// arguments and results to the standard ones.
inline constexpr auto kNodeProxy =
    bindClass<RendererModule, NodeProxy>("NodeProxy", constructedBy<&constructNodeProxy>, finalizer)
        .rows(method("disableVisit", &NodeProxy::disableVisit),
              method("switchTraverseToRender", &NodeProxy::switchTraverseToRender),
              method("notifyUpdateParent", &NodeProxy::notifyUpdateParent),
              method("destroyImmediately", &NodeProxy::destroyImmediately),
              method("isValid", &NodeProxy::isValid),
              method("enableVisit", &NodeProxy::enableVisit),
              method("getLocalMatrix", &NodeProxy::getLocalMatrix),
              method("setName", &NodeProxy::setName),
              method("clearAssembler", &NodeProxy::clearAssembler),
              method("switchTraverseToVisit", &NodeProxy::switchTraverseToVisit),
              method("setAssembler", &NodeProxy::setAssembler));

// `updateMesh` takes a checked record index, then the two buffers. The element types are part of
// the contract: indices have to come as a `Uint16Array`, since the data is bound in place and not
// converted from a wider array.
inline constexpr auto kRenderDataList =
    bindClass<RendererModule, RenderDataList>("RenderDataList", constructor<>, finalizer)
        .rows(method("updateMesh", &RenderDataList::updateMesh).args<RecordIndex, Float32Array, Uint16Array>(),
              method("clear", &RenderDataList::clear));

// `defaults<2>` means that script must give two arguments and may leave out the third, the camera,
// which is then null. The cast gives that null the pointer type of the parameter, which a bare
// `nullptr` would not carry.
inline constexpr auto kRenderFlow =
    bindClass<RendererModule, RenderFlow>("RenderFlow", constructedBy<&constructRenderFlow>, finalizer)
        .rows(method("render", &renderFrame).defaults<2>(static_cast<Camera*>(nullptr)));

// ---- assemblers ----

inline constexpr auto kAssemblerBase =
    bindClass<RendererModule, AssemblerBase>("AssemblerBase", constructor<>, finalizer)
        .rows(method("disableDirty", &AssemblerBase::disableDirty),
              method("reset", &AssemblerBase::reset),
              method("setUseModel", &AssemblerBase::setUseModel),
              method("isDirty", &AssemblerBase::isDirty),
              method("setDirty", &AssemblerBase::setDirty).args<Uint32Array>(),
              scriptCtor());

// The four update rows start with `RecordIndex`, so the index is checked before the native method
// addresses a record with it; the values after it take the standard conversion. The two ignore
// rows go to the free functions above and not to the members, which take a flag.
inline constexpr auto kAssembler = bindClass<RendererModule, Assembler, AssemblerBase>(
    "Assembler", constructor<>, finalizer)
    .rows(method("setVertexFormat", &Assembler::setVertexFormat),
          method("isIgnoreOpacityFlag", &Assembler::isIgnoreOpacityFlag),
          method("ignoreWorldMatrix", "ignoreWorldMatrix", &ignoreWorldMatrix),
          method("updateVerticesRange", &Assembler::updateVerticesRange).args<RecordIndex, Std, Std>(),
          method("setRenderDataList", &Assembler::setRenderDataList),
          method("updateMeshIndex", &Assembler::updateMeshIndex).args<RecordIndex, Std>(),
          method("updateEffect", &Assembler::updateEffect).args<RecordIndex, Std>(),
          method("updateIndicesRange", &Assembler::updateIndicesRange).args<RecordIndex, Std, Std>(),
          method("ignoreOpacityFlag", "ignoreOpacityFlag", &ignoreOpacityFlag),
          scriptCtor());

// The parent is `AssemblerBase` and not `Assembler`, so rows such as `setVertexFormat` or
// `updateMeshIndex` are not inherited here. `updateEffect` is therefore a row of its own, and it
// runs `updateCustomEffect` in place of a member of the class.
inline constexpr auto kCustomAssembler = bindClass<RendererModule, CustomAssembler, AssemblerBase>(
    "CustomAssembler", constructor<>, finalizer)
    .rows(method("clearEffect", &CustomAssembler::clearEffect),
          method("updateEffect", "updateEffect", &updateCustomEffect).args<RecordIndex, Std>(),
          method("updateIABuffer", &CustomAssembler::updateIABuffer).args<RecordIndex, Std, Std>(),
          scriptCtor());

// The four sprite tables that follow name this class as parent and so share its `setLocalData`,
// whose buffer must be a `Float32Array`.
inline constexpr auto kAssemblerSprite = bindClass<RendererModule, AssemblerSprite, Assembler>(
    "AssemblerSprite", constructor<>, finalizer)
    .rows(method("setLocalData", &AssemblerSprite::setLocalData).args<Float32Array>(), scriptCtor());

// Adds no method of its own, but needs its own table so that script's `new` makes this native
// class; its methods come from `AssemblerSprite`, `Assembler` and `AssemblerBase`. The same goes
// for the next three tables.
inline constexpr auto kSimpleSprite2D = bindClass<RendererModule, SimpleSprite2D, AssemblerSprite>(
    "SimpleSprite2D", constructor<>, finalizer).rows(scriptCtor());
inline constexpr auto kSlicedSprite2D = bindClass<RendererModule, SlicedSprite2D, AssemblerSprite>(
    "SlicedSprite2D", constructor<>, finalizer).rows(scriptCtor());
inline constexpr auto kSimpleSprite3D = bindClass<RendererModule, SimpleSprite3D, AssemblerSprite>(
    "SimpleSprite3D", constructor<>, finalizer).rows(scriptCtor());
inline constexpr auto kSlicedSprite3D = bindClass<RendererModule, SlicedSprite3D, AssemblerSprite>(
    "SlicedSprite3D", constructor<>, finalizer).rows(scriptCtor());

// Derives from `SimpleSprite2D`, not directly from `AssemblerSprite`, so this table has to be
// registered after `kSimpleSprite2D`.
inline constexpr auto kMaskAssembler = bindClass<RendererModule, MaskAssembler, SimpleSprite2D>(
    "MaskAssembler", constructor<>, finalizer)
    .rows(method("setMaskInverted", &MaskAssembler::setMaskInverted),
          method("setImageStencil", &MaskAssembler::setImageStencil),
          method("setClearSubHandle", &MaskAssembler::setClearSubHandle),
          method("getMaskInverted", &MaskAssembler::getMaskInverted),
          method("setRenderSubHandle", &MaskAssembler::setRenderSubHandle),
          scriptCtor());

// Both methods address a record by index, so both check it first; `clearNodes` needs nothing more,
// while `updateNodes` takes one further standard value.
inline constexpr auto kTiledMapAssembler = bindClass<RendererModule, TiledMapAssembler, Assembler>(
    "TiledMapAssembler", constructor<>, finalizer)
    .rows(method("updateNodes", &TiledMapAssembler::updateNodes).args<RecordIndex, Std>(),
          method("clearNodes", &TiledMapAssembler::clearNodes).args<RecordIndex>(),
          scriptCtor());

// The two space setters take their value through `AsInt32`; the vertex format and the enable flag
// go through the standard conversion.
inline constexpr auto kParticle3DAssembler = bindClass<RendererModule, Particle3DAssembler, Assembler>(
    "Particle3DAssembler", constructor<>, finalizer)
    .rows(method("setTrailSpace", &Particle3DAssembler::setTrailSpace).args<AsInt32>(),
          method("setTrailVertexFormat", &Particle3DAssembler::setTrailVertexFormat),
          method("setParticleSpace", &Particle3DAssembler::setParticleSpace).args<AsInt32>(),
          method("setTrailModuleEnable", &Particle3DAssembler::setTrailModuleEnable),
          scriptCtor());

// Inherits `clearEffect`, `updateEffect` and `updateIABuffer` from `CustomAssembler`, and so must
// be registered after it. `updateIAData` goes through a free function that receives a checked
// record index, a standard value, a `Float32Array` and a `Uint16Array`, in that order.
inline constexpr auto kMeshAssembler = bindClass<RendererModule, MeshAssembler, CustomAssembler>(
    "MeshAssembler", constructor<>, finalizer)
    .rows(method("setNode", &MeshAssembler::setNode),
          method("updateIAData", "updateIAData", &bindings::updateIAData)
              .args<RecordIndex, Std, Float32Array, Uint16Array>(),
          scriptCtor());

}  // namespace scenegraph
}  // namespace bindings
}  // namespace kite
