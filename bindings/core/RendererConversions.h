#pragma once

// Conversions of the script side's renderer descriptions (texture options, shader
// templates, technique parameters, passes, techniques and effect assets) into the
// renderer's structures. Like every conversion they return false, after the binding
// precondition message, when a value or one of its fields has the wrong shape.

#include <cstdint>
#include <string>
#include <vector>

#include "bindings/core/NativeObjects.h"
#include "foundation/RefVector.h"
#include "renderer/core/Pass.h"
#include "renderer/core/ProgramLib.h"
#include "renderer/core/Technique.h"
#include "renderer/gfx/Texture.h"
#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/RootedObject.h"
#include "scripting/jswrapper/Value.h"

namespace kite {
namespace renderer {
class EffectBase;
}
}  // namespace kite

bool seval_to_TextureOptions(const se::Value& v, kite::renderer::Texture::Options* ret);
bool seval_to_TextureImageOption(const se::Value& v, kite::renderer::Texture::ImageOption* ret);
// A packed typed array: x, y, width, height, level, flipY, premultiplyAlpha and the
// image byte length as 32-bit little-endian words, then the image bytes (not copied).
bool seval_to_TextureSubImageOption(const se::Value& v, kite::renderer::Texture::SubImageOption* ret);
bool seval_to_ProgramLib_Template(const se::Value& v, kite::renderer::ProgramLib::Template* ret);
// Elements that do not convert are skipped.
bool seval_to_std_vector_ProgramLib_Template(const se::Value& v, std::vector<kite::renderer::ProgramLib::Template>* ret);
// Undefined and null give an empty map.
bool seval_to_EffectProperty(const se::Value& v, kite::renderer::Pass::Properties* ret);
bool seval_to_TechniqueParameter(const se::Value& v, kite::renderer::Technique::Parameter* ret);
bool seval_to_EffectPasses(const se::Value& v, kite::Vector<kite::renderer::Pass>* ret);
// The new technique is autoreleased.
bool seval_to_EffectTechnique(const se::Value& v, kite::renderer::Technique** ret);
// Techniques converted before a failure stay in the list.
bool seval_to_EffectAsset(const se::Value& v, kite::Vector<kite::renderer::Technique>* ret);
// Sets the property on every chosen pass (passIdx -1: all) that has it, by its type. With
// direct set, array values are read from the script array itself instead of copied.
bool seval_to_Effect_setProperty(const std::string& name, const se::Value& v, kite::renderer::EffectBase* effect,
                                 int32_t passIdx, bool direct);


// A new script array of a list's elements in order: each one's script object, or a new one
// of the class bound to its type holding one reference. An element of a class that script
// has no binding for stands as null. Always succeeds.
template <typename T>
bool RefPtrVector_to_seval(const kite::RefPtrVector<T>& v, se::Value* ret) {
    se::RootedObject array(se::Object::createArrayObject(v.size()));
    uint32_t index = 0;
    se::Value element;
    for (T* item : v) {
        if (!kite::bindings::nativeToScriptObject(item, &element)) element.setNull();
        array->setArrayElement(index++, element);
    }
    ret->setObject(array.get(), false);
    return true;
}
