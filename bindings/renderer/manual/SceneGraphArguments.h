#pragma once

// What script hands the scene graph: typed arrays bound in place, checked for the element
// type their place is read as; unit ids, slot, mesh and record indexes checked against
// what they address; and the operations that check them before the native call. Nothing
// read from a script array is trusted here: a refused value reaches no native object.

#include <cstddef>
#include <cstdint>
#include <string>

#include "bindings/core/BindingRows.h"
#include "renderer/scene/SharedArray.h"
#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/Value.h"

namespace se {
class State;
}

namespace kite {
namespace renderer {
class AssemblerSprite;
class AssemblerBase;
class Camera;
class CustomAssembler;
class EffectBase;
class MemPool;
class MeshAssembler;
class NodeMemPool;
class NodeProxy;
class RenderDataList;
class RenderFlow;
class VertexFormat;
}  // namespace renderer

namespace bindings {

struct WrapperSite;

constexpr uint32_t elementBit(se::Object::TypedArrayType type) { return 1u << static_cast<uint32_t>(type); }

// A typed array of one of the element types in Kind::mask, or none (undefined and null);
// anything else is refused with Kind::refusal.
template <typename Kind>
struct SharedArrayArg {
    // What the generated declarations say script passes.
    static constexpr const char* scriptType = Kind::scriptType;
    static bool from(const se::Value& v, renderer::SharedArray::Source* out, const char** refusal) {
        *out = renderer::SharedArray::Source{};
        if (v.isNullOrUndefined()) return true;
        if (v.isObject() && (Kind::mask & elementBit(v.toObject()->getTypedArrayType())) != 0) {
            out->object = v.toObject();
            return true;
        }
        *refusal = Kind::refusal;
        return false;
    }
};

#define KITE_SHARED_ARRAY_KIND(Name, bits, text, type) \
    struct Name {                                      \
        static constexpr uint32_t mask = bits;         \
        static constexpr const char* refusal = text "\n"; \
        static constexpr const char* scriptType = type; \
    }

using ArrayType = se::Object::TypedArrayType;
KITE_SHARED_ARRAY_KIND(Uint16Elements, elementBit(ArrayType::UINT16), "expects a Uint16Array", "Uint16Array");
KITE_SHARED_ARRAY_KIND(Uint32Elements, elementBit(ArrayType::UINT32), "expects a Uint32Array", "Uint32Array");
KITE_SHARED_ARRAY_KIND(Int32Elements, elementBit(ArrayType::INT32), "expects an Int32Array", "Int32Array");
KITE_SHARED_ARRAY_KIND(MaskElements, elementBit(ArrayType::INT32) | elementBit(ArrayType::UINT32),
                       "expects an Int32Array or a Uint32Array", "Int32Array | Uint32Array");
KITE_SHARED_ARRAY_KIND(Float32Elements, elementBit(ArrayType::FLOAT32), "expects a Float32Array", "Float32Array");
KITE_SHARED_ARRAY_KIND(ByteElements, elementBit(ArrayType::UINT8) | elementBit(ArrayType::UINT8_CLAMPED),
                       "expects a Uint8Array", "Uint8Array | Uint8ClampedArray");
// Eight opaque bytes per node, however script views them.
KITE_SHARED_ARRAY_KIND(NodeRefElements, elementBit(ArrayType::UINT32) | elementBit(ArrayType::FLOAT64),
                       "expects a Uint32Array or a Float64Array", "Uint32Array | Float64Array");
#undef KITE_SHARED_ARRAY_KIND

using Uint16Array = SharedArrayArg<Uint16Elements>;
using Uint32Array = SharedArrayArg<Uint32Elements>;
using Int32Array = SharedArrayArg<Int32Elements>;
using MaskArray = SharedArrayArg<MaskElements>;
using Float32Array = SharedArrayArg<Float32Elements>;
using ByteArray = SharedArrayArg<ByteElements>;
using NodeRefArray = SharedArrayArg<NodeRefElements>;

// Input-assembler records are made up to the index named: an index beyond this would
// make script allocate without bound.
constexpr long kMaxRecordIndex = 65535;

// A record or mesh index: a number from 0 to kMaxRecordIndex.
struct RecordIndex {
    static bool from(const se::Value& v, unsigned long* out, const char** refusal);
};

// ---- memory pools ----

Outcome updateCommonData(renderer::MemPool* pool, long unitID, const renderer::SharedArray::Source& unitInfo,
                         const renderer::SharedArray::Source& slotInfo);
Outcome removeCommonData(renderer::MemPool* pool, long unitID);
Outcome updateNodeData(renderer::NodeMemPool* pool, long unitID, const renderer::SharedArray::Source& dirty,
                       const renderer::SharedArray::Source& trs, const renderer::SharedArray::Source& localMat,
                       const renderer::SharedArray::Source& worldMat, const renderer::SharedArray::Source& parent,
                       const renderer::SharedArray::Source& zOrder, const renderer::SharedArray::Source& cullingMask,
                       const renderer::SharedArray::Source& opacity, const renderer::SharedArray::Source& is3D,
                       const renderer::SharedArray::Source& node, const renderer::SharedArray::Source& skew);
Outcome removeNodeData(renderer::NodeMemPool* pool, long unitID);

// ---- node proxies, render data, the render flow ----

// new NodeProxy(unitID, index, id, name): only for a slot the current pool holds.
bool constructNodeProxy(se::State& s, const WrapperSite& site);
// new RenderFlow(device, scene, forwardRenderer).
bool constructRenderFlow(se::State& s, const WrapperSite& site);

Outcome renderFrame(renderer::RenderFlow* flow, renderer::NodeProxy* root, float dt, renderer::Camera* camera);

// ---- assemblers ----

Outcome updateCustomEffect(renderer::CustomAssembler* assembler, unsigned long index, renderer::EffectBase* effect);
Outcome updateIAData(renderer::MeshAssembler* assembler, unsigned long index, renderer::VertexFormat* format,
                     const renderer::SharedArray::Source& vertices, const renderer::SharedArray::Source& indices);

}  // namespace bindings
}  // namespace kite
