/*
 * Holds one uniform value in one of four forms, chosen by type, count and source: an owned number
 * buffer, an attached script array, a single retained texture pointer, or an owned list of
 * retained texture pointers. The constructors and assignment fill it through copyNumbers,
 * attachTypedArray and holdTextures. freeValue undoes any form by reading _type and _count, so
 * both must still describe the old value when it runs. Refused input leaves a parameter that has
 * its name and type but no value.
 */
#include "renderer/core/TechniqueParameter.h"

#include "renderer/core/ScriptTypedArrayHooks.h"
#include "renderer/gfx/NameHash.h"
#include "renderer/gfx/RendererLog.h"
#include "renderer/gfx/Texture2D.h"

#include <cstdlib>
#include <cstring>

namespace kite {
namespace renderer {

using Parameter = Technique::Parameter;

uint8_t Parameter::getElements(Type type) {
    switch (type) {
        case Type::INT:
        case Type::FLOAT:
            return 1;
        case Type::INT2:
        case Type::FLOAT2:
            return 2;
        case Type::INT3:
        case Type::FLOAT3:
        case Type::COLOR3:
            return 3;
        case Type::INT4:
        case Type::FLOAT4:
        case Type::MAT2:
        case Type::COLOR4:
            return 4;
        case Type::MAT3:
            return 9;
        case Type::MAT4:
            return 16;
        default:
            return 0;
    }
}

// Relies on INT to INT4 being numbered 5 to 8 without a gap.
bool Parameter::isIntType(Type type) { return type >= Type::INT && type <= Type::INT4; }

// Decided by elimination, so matrices and colours count as float types, and a new type needs its
// case in getElements first.
bool Parameter::isFloatType(Type type) { return !isIntType(type) && getElements(type) != 0; }

bool Parameter::isTextureType(Type type) { return type == Type::TEXTURE_2D || type == Type::TEXTURE_CUBE; }

Parameter::Parameter() = default;

Parameter::Parameter(const std::string& name, Type type) : _count(1), _type(type) {
    setName(name);
    // Ints and floats are both 4 bytes wide, so MAT4 takes 16 * 4 = 64 bytes. Textures and UNKNOWN
    // give 0 and leave with a null value but a count of 1.
    const size_t bytes = getElements(type) * sizeof(float);
    if (bytes == 0) return;
    _value = calloc(1, bytes);
    if (_value == nullptr) return;
    _bytes = static_cast<uint16_t>(bytes);
    if (type == Type::COLOR4) static_cast<float*>(_value)[3] = 1.0f;
}

Parameter::Parameter(const std::string& name, Type type, const int32_t* values, size_t count) : _type(type) {
    setName(name);
    if (!isIntType(type)) {
        rendererLog('W', 139, "This constructor only supports INT/INT2/INT3/INT4.");
        return;
    }
    copyNumbers(values, count);
}

Parameter::Parameter(const std::string& name, Type type, const float* values, size_t count) : _type(type) {
    setName(name);
    if (!isFloatType(type)) {
        rendererLog('W', 191, "This constructor only supports FLAOT/FLOAT2/FLOAT3/FLOAT4/MAT2/MAT3/MAT4/COLOR3/COLOR4.");
        return;
    }
    copyNumbers(values, count);
}

Parameter::Parameter(const std::string& name, Type type, se::Object* typedArray, size_t count) : _type(type) {
    setName(name);
    // Checked before the cast to 8 bits, which would turn 256 entries into 0.
    if (count > kMaxCount) {
        rendererLog('W', 230, "Parameter %s refused: %zu entries exceed the limit of %zu.", _name.c_str(), count,
                    kMaxCount);
        return;
    }
    _count = static_cast<uint8_t>(count);
    attachTypedArray(typedArray);
}

Parameter::Parameter(const std::string& name, Type type, Texture2D* texture) : _count(1), _type(type) {
    setName(name);
    _value = texture;
    if (texture != nullptr) texture->retain();
}

Parameter::Parameter(const std::string& name, Type type, const std::vector<Texture2D*>& textures) : _type(type) {
    setName(name);
    if (textures.size() > kMaxCount) {
        rendererLog('W', 240, "Parameter %s refused: %zu textures exceed the limit of %zu.", _name.c_str(),
                    textures.size(), kMaxCount);
        return;
    }
    holdTextures(textures.data(), textures.size());
}

// The member defaults describe an empty parameter, so the freeValue inside the assignment finds
// nothing to release.
Parameter::Parameter(const Parameter& other) { *this = other; }

Parameter& Parameter::operator=(const Parameter& other) {
    if (this == &other) return *this;
    // Must run before _type and _count are overwritten: a number buffer read under a texture type
    // would be released as if it were a texture.
    freeValue();
    _name = other._name;
    _hashName = other._hashName;
    _type = other._type;
    _count = other._count;
    _bytes = other._bytes;
    copyValueFrom(other);
    return *this;
}

Parameter::~Parameter() { freeValue(); }

void* Parameter::getValue() const { return _jsTypedArray != nullptr ? _jsTypedArrayData : _value; }

Texture2D* Parameter::getTexture() const {
    if (!isTextureType(_type) || _count != 1) return nullptr;
    return static_cast<Texture2D*>(_value);
}

std::vector<Texture2D*> Parameter::getTextureArray() const {
    if (!isTextureType(_type) || _value == nullptr) return {};
    // Here _value is the texture itself, not a list. A single null texture has already returned an
    // empty vector above.
    if (_count == 1) return {static_cast<Texture2D*>(_value)};
    auto** list = static_cast<Texture2D**>(_value);
    return std::vector<Texture2D*>(list, list + _count);
}

void Parameter::setTexture(Texture2D* texture) {
    if (_type != Type::TEXTURE_2D) {
        rendererLog('D', 412, "Not support Parameter::setValue with type : %d", static_cast<int>(_type));
        return;
    }
    // Going on with the texture already held would release it before retaining it again, and that
    // release could be the last.
    if (_count == 1 && _value == texture) return;
    freeValue();
    if (texture != nullptr) texture->retain();
    _value = texture;
    _count = 1;
}

void Parameter::setName(const std::string& name) {
    _name = name;
    _hashName = hashName(name);
}

bool Parameter::fitsRecord(size_t count, size_t bytes) {
    // For numbers the count limit is met first, since 255 MAT4 entries take only 255 * 64 = 16320
    // bytes. It also catches a count so large that the caller's byte product wrapped.
    if (count <= kMaxCount && bytes <= kMaxBytes) return true;
    rendererLog('W', 230, "Parameter %s refused: %zu entries exceed the limit of %zu.", _name.c_str(), count,
                kMaxCount);
    return false;
}

void Parameter::copyNumbers(const void* values, size_t count) {
    // count is in entries, not components: two MAT3 values take 2 * 9 * 4 = 72 bytes.
    const size_t bytes = count * getElements(_type) * sizeof(float);
    if (!fitsRecord(count, bytes)) return;
    _count = static_cast<uint8_t>(count);
    if (values == nullptr || bytes == 0) return;
    _value = malloc(bytes);
    if (_value == nullptr) return;
    memcpy(_value, values, bytes);
    // Set only once the buffer exists, so a failed allocation leaves 0 bytes beside the null
    // value.
    _bytes = static_cast<uint16_t>(bytes);
}

void Parameter::attachTypedArray(se::Object* typedArray) {
    const ScriptTypedArrayHooks& hooks = getScriptTypedArrayHooks();
    if (typedArray == nullptr || hooks.attach == nullptr) return;
    uint8_t* data = nullptr;
    size_t length = 0;
    if (!hooks.attach(typedArray, &data, &length)) return;
    if (length > kMaxBytes) {
        rendererLog('W', 250, "Parameter %s refused: a typed array of %zu bytes exceeds the limit of %zu.",
                    _name.c_str(), length, kMaxBytes);
        // attach has already rooted and referenced the array, so a refusal has to give both back.
        if (hooks.detach != nullptr) hooks.detach(typedArray);
        return;
    }
    _jsTypedArray = typedArray;
    _jsTypedArrayData = data;
    _bytes = static_cast<uint16_t>(length);
}

void Parameter::holdTextures(Texture2D* const* textures, size_t count) {
    // Stays 0 if the list cannot be allocated, so the count never promises textures that are
    // absent. count is passed by value, so copyValueFrom may hand in _count itself.
    _count = 0;
    if (count == 0) return;
    if (count == 1) {
        // One texture is held as the value itself, which is how every reader treats count 1.
        _value = textures[0];
        if (textures[0] != nullptr) textures[0]->retain();
        _count = 1;
        return;
    }
    auto** list = static_cast<Texture2D**>(calloc(count, sizeof(Texture2D*)));
    if (list == nullptr) return;
    for (size_t i = 0; i < count; ++i) {
        list[i] = textures[i];
        if (list[i] != nullptr) list[i]->retain();
    }
    _count = static_cast<uint8_t>(count);
    _value = list;
}

// Expects _type, _count and _bytes to be copied from other already. Textures and script arrays end
// up shared, each with a reference of its own, while numbers are duplicated.
void Parameter::copyValueFrom(const Parameter& other) {
    if (isTextureType(_type)) {
        if (_count == 1) {
            _value = other._value;
            if (_value != nullptr) static_cast<Texture2D*>(_value)->retain();
        } else if (_count > 1 && other._value != nullptr) {
            holdTextures(static_cast<Texture2D* const*>(other._value), _count);
        }
        return;
    }
    if (_count == 0) {
        _bytes = 0;
        return;
    }
    if (other._jsTypedArray != nullptr) {
        // attachTypedArray sets the size only on success, so the copied size must not outlive a
        // failed attach.
        _bytes = 0;
        attachTypedArray(other._jsTypedArray);
        return;
    }
    if (other._value == nullptr || _bytes == 0) return;
    _value = malloc(_bytes);
    if (_value == nullptr) {
        _bytes = 0;
        return;
    }
    memcpy(_value, other._value, _bytes);
}

void Parameter::freeValue() {
    if (isTextureType(_type)) {
        if (_count == 1 && _value != nullptr) {
            static_cast<Texture2D*>(_value)->release();
        } else if (_count > 1 && _value != nullptr) {
            auto** list = static_cast<Texture2D**>(_value);
            // At the largest count, 255, i ends at 255 and the loop stops before the 8-bit index
            // could wrap.
            for (uint8_t i = 0; i < _count; ++i) {
                if (list[i] != nullptr) list[i]->release();
            }
            free(list);
        }
    } else {
        free(_value);
    }
    // Makes a second call harmless. _count, and _bytes of an owned buffer, keep their old values
    // for the caller to overwrite.
    _value = nullptr;
    if (_jsTypedArray != nullptr) {
        const ScriptTypedArrayHooks& hooks = getScriptTypedArrayHooks();
        if (hooks.detach != nullptr) hooks.detach(_jsTypedArray);
        _jsTypedArray = nullptr;
        _jsTypedArrayData = nullptr;
        _bytes = 0;
    }
}

}  // namespace renderer
}  // namespace kite
