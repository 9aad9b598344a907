/*
 * Builds the script description of a technique parameter, a plain object whose "value" depends on
 * the parameter's type. The conversion fills in name, type and size itself and leaves the value to
 * a helper, which either wraps textures or copies numbers out of raw bytes. Each object under
 * construction is held by a RootedObject until it has been handed to the output value.
 */
#include "bindings/renderer/manual/RendererRowConversions.h"

#include <cstring>

#include "renderer/gfx/Texture2D.h"
#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/RootedObject.h"

namespace kite {
namespace bindings {

namespace {

using Parameter = renderer::Technique::Parameter;

// A null texture counts as a successful null, so an empty slot in a texture array still takes up
// its index.
bool textureValue(renderer::Texture2D* texture, se::Value* out) {
    if (texture == nullptr) {
        out->setNull();
        return true;
    }
    return nativeToScriptObject(texture, out);
}

// Numbers as a plain array read from the value's bytes; textures as their script objects.
bool parameterValue(const Parameter& parameter, se::Value* out) {
    if (Parameter::isTextureType(parameter.getType())) {
        // A single texture is handed over bare, while numbers below come in an array even when
        // there is just one.
        if (parameter.getCount() == 1) return textureValue(parameter.getTexture(), out);
        se::RootedObject list(se::Object::createArrayObject(parameter.getCount()));
        uint32_t index = 0;
        se::Value element;
        for (renderer::Texture2D* texture : parameter.getTextureArray()) {
            textureValue(texture, &element);
            list->setArrayElement(index++, element);
        }
        out->setObject(list.get(), false);
        return true;
    }
    const auto* bytes = static_cast<const uint8_t*>(parameter.getValue());
    // The length comes from the byte size, not the count: 16 bytes give 4 elements, and a null
    // value gives an empty array.
    const uint32_t words = bytes == nullptr ? 0 : parameter.getBytes() / 4;
    se::RootedObject numbers(se::Object::createArrayObject(words));
    const bool integers = Parameter::isIntType(parameter.getType());
    for (uint32_t i = 0; i < words; ++i) {
        double number = 0;
        if (integers) {
            int32_t word = 0;
            // memcpy reads the word without requiring the bytes to be aligned or typed as int32_t;
            // a double then holds any int32_t or float exactly.
            memcpy(&word, bytes + i * 4, 4);
            number = word;
        } else {
            float word = 0;
            memcpy(&word, bytes + i * 4, 4);
            number = word;
        }
        numbers->setArrayElement(i, se::Value(number));
    }
    out->setObject(numbers.get(), false);
    return true;
}

}  // namespace

bool AsPropertyDescription::to(const Parameter* value, se::Value* out) {
    if (value == nullptr) {
        out->setNull();
        return true;
    }
    se::RootedObject description(se::Object::createPlainObject());
    se::Value field;
    description->setProperty("name", se::Value(value->getName()));
    description->setProperty("type", se::Value(static_cast<int32_t>(value->getType())));
    // "size" is the parameter's count, not the length of "value": a count of 1 with 64 bytes of
    // floats gives size 1 and 16 numbers.
    description->setProperty("size", se::Value(static_cast<int32_t>(value->getCount())));
    parameterValue(*value, &field);
    description->setProperty("value", field);
    out->setObject(description.get(), false);
    return true;
}

}  // namespace bindings
}  // namespace kite
