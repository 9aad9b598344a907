#pragma once

// The `renderer` tables of the scene graph's side: memory pools, node proxies, render
// data lists, the render flow and the assemblers. The classes are registered in the
// namespace's order with their constructors and finalizers; their members follow.
// Included by the namespace's registration only.

#include "bindings/core/ClassBinding.h"
#include "bindings/renderer/manual/RendererModule.h"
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

inline constexpr auto kAssemblerBase = bindClass<RendererModule, AssemblerBase>(
    "AssemblerBase", constructor<>, finalizer).rows(scriptCtor());
inline constexpr auto kAssembler = bindClass<RendererModule, Assembler, AssemblerBase>(
    "Assembler", constructor<>, finalizer).rows(scriptCtor());
inline constexpr auto kAssemblerSprite = bindClass<RendererModule, AssemblerSprite, Assembler>(
    "AssemblerSprite", constructor<>, finalizer).rows(scriptCtor());
inline constexpr auto kSimpleSprite3D = bindClass<RendererModule, SimpleSprite3D, AssemblerSprite>(
    "SimpleSprite3D", constructor<>, finalizer).rows(scriptCtor());
inline constexpr auto kMemPool = bindClass<RendererModule, MemPool>("MemPool", constructor<>, finalizer).rows();
inline constexpr auto kNodeProxy =
    bindClass<RendererModule, NodeProxy>("NodeProxy", noConstructor, finalizer).rows();
inline constexpr auto kSimpleSprite2D = bindClass<RendererModule, SimpleSprite2D, AssemblerSprite>(
    "SimpleSprite2D", constructor<>, finalizer).rows(scriptCtor());
inline constexpr auto kSlicedSprite3D = bindClass<RendererModule, SlicedSprite3D, AssemblerSprite>(
    "SlicedSprite3D", constructor<>, finalizer).rows(scriptCtor());
inline constexpr auto kCustomAssembler = bindClass<RendererModule, CustomAssembler, AssemblerBase>(
    "CustomAssembler", constructor<>, finalizer).rows(scriptCtor());
inline constexpr auto kMeshAssembler = bindClass<RendererModule, MeshAssembler, CustomAssembler>(
    "MeshAssembler", constructor<>, finalizer).rows(scriptCtor());
inline constexpr auto kMaskAssembler = bindClass<RendererModule, MaskAssembler, SimpleSprite2D>(
    "MaskAssembler", constructor<>, finalizer).rows(scriptCtor());
inline constexpr auto kNodeMemPool =
    bindClass<RendererModule, NodeMemPool, MemPool>("NodeMemPool", constructor<>, finalizer).rows();
inline constexpr auto kTiledMapAssembler = bindClass<RendererModule, TiledMapAssembler, Assembler>(
    "TiledMapAssembler", constructor<>, finalizer).rows(scriptCtor());
inline constexpr auto kParticle3DAssembler = bindClass<RendererModule, Particle3DAssembler, Assembler>(
    "Particle3DAssembler", constructor<>, finalizer).rows(scriptCtor());
inline constexpr auto kRenderFlow =
    bindClass<RendererModule, RenderFlow>("RenderFlow", noConstructor, finalizer).rows();
inline constexpr auto kSlicedSprite2D = bindClass<RendererModule, SlicedSprite2D, AssemblerSprite>(
    "SlicedSprite2D", constructor<>, finalizer).rows(scriptCtor());
inline constexpr auto kRenderDataList =
    bindClass<RendererModule, RenderDataList>("RenderDataList", constructor<>, finalizer).rows();

}  // namespace scenegraph
}  // namespace bindings
}  // namespace kite
