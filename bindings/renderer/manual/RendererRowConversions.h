#pragma once

// The conversions of the `renderer` tables that are not standard for their native types:
// the renderer's records, its lists of reference-counted objects and the narrow state
// words of passes.

#include <cstdint>
#include <vector>

#include "bindings/core/RendererConversions.h"
#include "bindings/core/StandardConversions.h"
#include "foundation/RefVector.h"
#include "foundation/Value.h"
#include "foundation/math/Color3F.h"
#include "foundation/math/Vec3.h"
#include "renderer/core/ProgramLib.h"
#include "renderer/core/Technique.h"

namespace kite {
namespace bindings {

template <>
struct StdArg<std::vector<renderer::ProgramLib::Template>> {
    static bool from(const se::Value& v, std::vector<renderer::ProgramLib::Template>* out) {
        return seval_to_std_vector_ProgramLib_Template(v, out);
    }
};

// Lists of reference-counted renderer objects: a new array on every call.
template <typename T>
struct StdResult<Vector<T>> {
    static bool to(const Vector<T>& value, se::Value* out) { return RefPtrVector_to_seval(value, out); }
};

// A narrower conversion whose result a wider native parameter holds.
template <typename Narrow, bool (*Convert)(const se::Value&, Narrow*)>
struct Via {
    template <typename T>
    static bool from(const se::Value& v, T* out) {
        Narrow value{};
        const bool ok = Convert(v, &value);
        *out = static_cast<T>(value);
        return ok;
    }
};

// A 16-bit enumeration of the graphics API held in a 32-bit state word: the low 16 bits of
// the signed 32-bit conversion.
using AsEnum16 = Via<uint16_t, seval_to_uint16>;
// A mask byte held in a wider word.
using AsUint8 = Via<uint8_t, seval_to_uint8>;
// A truth value held in a number (a pass's stencil-test word): 1 or 0.
using AsBoolean = Via<bool, seval_to_boolean>;

// An object the native operation cannot do without: undefined and null are refused like
// any value that carries no object of the class.
struct AsRequired {
    template <typename T>
    static bool from(const se::Value& v, T** out) {
        return nativeFromScript(v, out) && *out != nullptr;
    }
};

// A colour kept as a vector, handed to script as {r, g, b}.
struct AsColor3F {
    static bool to(const Vec3& value, se::Value* out) {
        return Color3F_to_seval(Color3F(value.x, value.y, value.z), out);
    }
};

// A define's value, null when no chosen pass has it.
struct AsDefineValue {
    static bool to(const Value* value, se::Value* out) {
        if (value == nullptr) {
            out->setNull();
            return true;
        }
        return kitevalue_to_seval(*value, out);
    }
};

// A property as script describes one to init ({name, type, size, value}), null when no
// chosen pass has it: no script class stands for properties.
struct AsPropertyDescription {
    static bool to(const renderer::Technique::Parameter* value, se::Value* out);
};

}  // namespace bindings
}  // namespace kite
