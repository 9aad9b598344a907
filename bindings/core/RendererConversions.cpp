/*
 * Turns the descriptions script hands over for textures, shader templates, passes, techniques and
 * whole effects into the renderer's native values. The effect conversions nest: an asset walks its
 * techniques, a technique its passes, a pass its properties, and a property ends as one Parameter.
 * Flat options and render states are driven by tables of keys, while file-local helpers return the
 * refused key or a message that the public function reports. Setting a property on an existing
 * effect goes another way: the type the pass declared, not the script value, decides how the value
 * is read. Outputs are filled as the reading goes on, so after a false they may hold part of the
 * description.
 */
#include "bindings/core/RendererConversions.h"

#include <cmath>
#include <cstdio>

#include "renderer/core/EffectBase.h"
#include "renderer/gfx/NameHash.h"
#include "renderer/gfx/Texture2D.h"
#include "scripting/jswrapper/BindingMessages.h"
#include "scripting/jswrapper/Object.h"
#include "bindings/core/CoreSources.h"
#include "bindings/core/ScriptConversions.h"

// The source path the failure lines name.
constexpr const char* kMessageSource = kite::bindings::kConversionsSource.path;

using kite::renderer::EffectBase;
using kite::renderer::Pass;
using kite::renderer::ProgramLib;
using kite::renderer::Technique;
using kite::renderer::Texture;
using kite::renderer::Texture2D;
using Parameter = kite::renderer::Technique::Parameter;
using ParameterType = kite::renderer::Technique::Parameter::Type;

using kite::bindings::walkableArrayLength;

namespace {

// The elements a list of descriptions has to walk; an object without a length has none.
bool elementsToWalk(se::Object* list, uint32_t* length) {
    uint32_t raw = 0;
    // The length is probed before walkableArrayLength so that an object without one succeeds with
    // nothing to walk. Only a list that does have a length can be refused, and callers turn that
    // refusal into a failed conversion.
    if (!list->getArrayLength(&raw)) {
        *length = 0;
        return true;
    }
    return walkableArrayLength(list, length);
}

// A field the description may leave out: absent or undefined keeps the output as it is;
// a present value the converter refuses fails the whole conversion.
template <typename Out>
struct Field {
    const char* key;
    // A plain function pointer, so the lambdas in the tables below must not capture anything.
    bool (*read)(const se::Value& value, Out* out);
};

enum class FieldResult { Absent, Converted, Refused };

template <typename Out>
FieldResult readField(se::Object* object, const Field<Out>& field, Out* out) {
    se::Value value;
    // Only undefined counts as left out. A null is a present value and goes to the converter,
    // which may refuse it.
    if (!object->getProperty(field.key, &value) || value.isUndefined()) return FieldResult::Absent;
    return field.read(value, out) ? FieldResult::Converted : FieldResult::Refused;
}

// Runs every field; the key of the first refused one, or null.
template <typename Out, size_t N>
const char* readFields(se::Object* object, const Field<Out> (&fields)[N], Out* out) {
    // Stops at the first refusal. Fields earlier in the table have been written to the output by
    // then, so the order of a table decides which key is named and what was already stored.
    for (const Field<Out>& field : fields) {
        if (readField(object, field, out) == FieldResult::Refused) return field.key;
    }
    return nullptr;
}

// Gives the pointer and byte length of a typed array without copying here, so the array has to
// stay alive while the bytes are in use. For any other value it returns false before touching the
// outputs, which lets callers keep their defaults.
bool typedArrayBytes(const se::Value& v, uint8_t** data, size_t* length) {
    if (!v.isObject() || !v.toObject()->isTypedArray()) return false;
    return v.toObject()->getTypedArrayData(data, length);
}

// A new option needs one row: its key and the converter that matches the width of the member it
// writes. A converter of another width would not accept the member's address.
const Field<Texture::Options> kTextureOptionFields[] = {
    {"genMipmaps", [](const se::Value& v, Texture::Options* o) { return seval_to_boolean(v, &o->genMipmaps); }},
    {"width", [](const se::Value& v, Texture::Options* o) { return seval_to_uint16(v, &o->width); }},
    {"height", [](const se::Value& v, Texture::Options* o) { return seval_to_uint16(v, &o->height); }},
    {"glInternalFormat", [](const se::Value& v, Texture::Options* o) { return seval_to_uint32(v, &o->glInternalFormat); }},
    {"glFormat", [](const se::Value& v, Texture::Options* o) { return seval_to_uint32(v, &o->glFormat); }},
    {"glType", [](const se::Value& v, Texture::Options* o) { return seval_to_uint32(v, &o->glType); }},
    {"anisotropy", [](const se::Value& v, Texture::Options* o) { return seval_to_int32(v, &o->anisotropy); }},
    {"minFilter", [](const se::Value& v, Texture::Options* o) { return seval_to_int8(v, &o->minFilter); }},
    {"magFilter", [](const se::Value& v, Texture::Options* o) { return seval_to_int8(v, &o->magFilter); }},
    {"mipFilter", [](const se::Value& v, Texture::Options* o) { return seval_to_int8(v, &o->mipFilter); }},
    {"wrapS", [](const se::Value& v, Texture::Options* o) { return seval_to_uint16(v, &o->wrapS); }},
    {"wrapT", [](const se::Value& v, Texture::Options* o) { return seval_to_uint16(v, &o->wrapT); }},
    {"flipY", [](const se::Value& v, Texture::Options* o) { return seval_to_boolean(v, &o->flipY); }},
    {"premultiplyAlpha", [](const se::Value& v, Texture::Options* o) { return seval_to_boolean(v, &o->premultiplyAlpha); }},
    {"compressed", [](const se::Value& v, Texture::Options* o) { return seval_to_boolean(v, &o->compressed); }},
};

// The "image" key has no row because it fills a pointer and a length together and may be something
// other than a typed array without failing; seval_to_TextureImageOption reads it separately.
const Field<Texture::ImageOption> kImageOptionFields[] = {
    {"width", [](const se::Value& v, Texture::ImageOption* o) { return seval_to_uint16(v, &o->width); }},
    {"level", [](const se::Value& v, Texture::ImageOption* o) { return seval_to_int32(v, &o->level); }},
    {"height", [](const se::Value& v, Texture::ImageOption* o) { return seval_to_uint16(v, &o->height); }},
    {"flipY", [](const se::Value& v, Texture::ImageOption* o) { return seval_to_boolean(v, &o->flipY); }},
    {"premultiplyAlpha", [](const se::Value& v, Texture::ImageOption* o) { return seval_to_boolean(v, &o->premultiplyAlpha); }},
};

void readImages(se::Object* object, Texture::Options* ret) {
    se::Value images;
    uint32_t length = 0;
    // Missing images, or a value that is no walkable array, are not an error: the options simply
    // gain none.
    if (!object->getProperty("images", &images) || !images.isObject() || !images.toObject()->isArray() ||
        !walkableArrayLength(images.toObject(), &length)) {
        return;
    }
    se::Value element;
    for (uint32_t i = 0; i < length; ++i) {
        if (!images.toObject()->getArrayElement(i, &element)) continue;
        Texture::Image image;
        // A null element enters an image without data, so the images after it keep their index. An
        // element of another kind is left out and later ones move down: from [a, 5, b] the list
        // gets a at 0 and b at 1.
        if (typedArrayBytes(element, &image.data, &image.length) || element.isNull()) {
            ret->images.push_back(image);
        } else {
            fprintf(stderr, "Texture image isn't a typed array object or null!");
        }
    }
}

uint32_t littleEndianWord(const uint8_t* bytes) {
    // Put together byte by byte, so neither the alignment of the pointer nor the byte order of the
    // machine matters. The bytes 01 02 00 00 give 1 + 2 * 256 = 513.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// How a render-state key of a pass description is read.
enum class StateKind { Boolean, Number8, Number16, Number32 };

// Ties a script key to the index that Pass::setState takes and to the width its number is cut to.
struct StateKey {
    const char* key;
    int word;
    StateKind kind;
};

const StateKey kStateKeys[] = {
    {"_cullMode", Pass::CULL_MODE, StateKind::Number16},
    {"_blend", Pass::BLEND, StateKind::Boolean},
    {"_blendEq", Pass::BLEND_EQ, StateKind::Number16},
    {"_blendSrc", Pass::BLEND_SRC, StateKind::Number16},
    {"_blendDst", Pass::BLEND_DST, StateKind::Number16},
    {"_blendAlphaEq", Pass::BLEND_ALPHA_EQ, StateKind::Number16},
    {"_blendSrcAlpha", Pass::BLEND_SRC_ALPHA, StateKind::Number16},
    {"_blendDstAlpha", Pass::BLEND_DST_ALPHA, StateKind::Number16},
    {"_blendColor", Pass::BLEND_COLOR, StateKind::Number32},
    {"_depthTest", Pass::DEPTH_TEST, StateKind::Boolean},
    {"_depthWrite", Pass::DEPTH_WRITE, StateKind::Boolean},
    {"_depthFunc", Pass::DEPTH_FUNC, StateKind::Number16},
    {"_stencilFuncFront", Pass::STENCIL_FUNC_FRONT, StateKind::Number16},
    {"_stencilRefFront", Pass::STENCIL_REF_FRONT, StateKind::Number32},
    {"_stencilMaskFront", Pass::STENCIL_MASK_FRONT, StateKind::Number8},
    {"_stencilFailOpFront", Pass::STENCIL_FAIL_OP_FRONT, StateKind::Number16},
    {"_stencilZFailOpFront", Pass::STENCIL_ZFAIL_OP_FRONT, StateKind::Number16},
    {"_stencilZPassOpFront", Pass::STENCIL_ZPASS_OP_FRONT, StateKind::Number16},
    {"_stencilWriteMaskFront", Pass::STENCIL_WRITE_MASK_FRONT, StateKind::Number8},
    {"_stencilFuncBack", Pass::STENCIL_FUNC_BACK, StateKind::Number16},
    {"_stencilRefBack", Pass::STENCIL_REF_BACK, StateKind::Number32},
    {"_stencilMaskBack", Pass::STENCIL_MASK_BACK, StateKind::Number8},
    {"_stencilFailOpBack", Pass::STENCIL_FAIL_OP_BACK, StateKind::Number16},
    {"_stencilZFailOpBack", Pass::STENCIL_ZFAIL_OP_BACK, StateKind::Number16},
    {"_stencilZPassOpBack", Pass::STENCIL_ZPASS_OP_BACK, StateKind::Number16},
    {"_stencilWriteMaskBack", Pass::STENCIL_WRITE_MASK_BACK, StateKind::Number8},
};

bool stateWord(const se::Value& value, StateKind kind, int32_t* word) {
    // Booleans and numbers do not stand in for each other: a 1 given for a Boolean key is refused,
    // and so is true for a number key.
    if (kind == StateKind::Boolean) {
        if (!value.isBoolean()) return false;
        *word = value.toBoolean() ? 1 : 0;
        return true;
    }
    if (!value.isNumber()) return false;
    // Narrow kinds keep the low bits instead of being held at a limit: 300 read as Number8 gives
    // 300 & 255 = 44. A 32-bit number keeps its bit pattern in the signed word, so 4278190335 is
    // stored as -16776961 and no bit of it is lost.
    const uint32_t number = value.toUint32();
    switch (kind) {
        case StateKind::Number8: *word = int32_t(number & 0xffu); break;
        case StateKind::Number16: *word = int32_t(number & 0xffffu); break;
        default: *word = int32_t(number); break;
    }
    return true;
}

// Keys left out of a description leave their words unset, so they resolve through the
// defaults like those of a pass made natively. Null when every present key converts.
const char* readPassState(se::Object* object, Pass* pass) {
    se::Value value;
    // The states are applied in table order straight to the pass, so a refused key leaves the
    // earlier ones set. The caller must then drop the pass.
    for (const StateKey& state : kStateKeys) {
        if (!object->getProperty(state.key, &value) || value.isUndefined()) continue;
        int32_t word = 0;
        if (!stateWord(value, state.kind, &word)) return state.key;
        // The comparison after this call relies on the numbering of the state words: stencil words
        // must be at or above STENCIL_FUNC_FRONT and all others below it. A new word placed on the
        // wrong side would switch the stencil test on by mistake, or fail to.
        pass->setState(state.word, word);
        // Either face's stencil values turn the stencil test on, as the face setters do.
        if (state.word >= Pass::STENCIL_FUNC_FRONT) pass->setStencilTest(1);
    }
    return nullptr;
}

Texture2D* textureOf(const se::Value& v) {
    Texture2D* texture = nullptr;
    // The result is not tested, so a value without a texture is no error here. The pointer is
    // borrowed: no reference is taken for the caller.
    scriptToNativePtr(v, &texture);
    return texture;
}

bool textureList(se::Object* array, std::vector<Texture2D*>* textures) {
    uint32_t length = 0;
    if (!walkableArrayLength(array, &length)) return false;
    se::Value element;
    for (uint32_t i = 0; i < length; ++i) {
        array->getArrayElement(i, &element);
        // One entry is added per index, even when it is null, so positions in the native list
        // match those in the script array.
        textures->push_back(textureOf(element));
    }
    return true;
}

// Entries of one component count in the byte length; false above what a parameter counts.
bool entryCount(size_t byteLength, ParameterType type, size_t* count) {
    // An entry is one whole value of the type, made of 4-byte components. With four components 64
    // bytes hold 64 / 4 / 4 = 4 entries, and 20 bytes hold 1, the last 4 bytes being ignored. A
    // type with no components gives 0 rather than a division by zero. When the count is too large
    // it is still stored, so that a message can name it.
    const uint8_t components = Parameter::getElements(type);
    *count = components == 0 ? 0 : byteLength / 4 / components;
    return *count <= Parameter::kMaxCount;
}

Parameter numbersParameter(const std::string& name, ParameterType type, const uint8_t* data, size_t count) {
    // The pointer's type selects the constructor, so the bytes are read as they lie and never
    // converted: float bytes given for an int type would be taken as integers. The count is in
    // entries, not in bytes or components.
    if (Parameter::isIntType(type)) return Parameter(name, type, reinterpret_cast<const int32_t*>(data), count);
    return Parameter(name, type, reinterpret_cast<const float*>(data), count);
}

// Holds what a description said until buildParameter decides by type what to make of it. The data
// pointer leads to storage held by the script value, so the description is meant to be used up
// within the same conversion.
struct ParameterDescription {
    std::string name;
    uint8_t type = 0;
    uint8_t size = 0;
    // Needed to tell a value of 0 from no number at all, since the number itself starts as 0.
    bool hasNumber = false;
    double number = 0;
    uint8_t* data = nullptr;
    size_t byteLength = 0;
    bool hasTexture = false;
    Texture2D* texture = nullptr;
    bool hasTextureList = false;
    std::vector<Texture2D*> textures;
};

}  // namespace

bool seval_to_TextureOptions(const se::Value& v, Texture::Options* ret) {
    SE_PRECONDITION2(v.isObject(), false, "Convert parameter to TextureOption failed!");
    se::Object* object = v.toObject();
    // Images are appended before the fields are checked, so a refused field leaves them in the
    // options.
    readImages(object, ret);
    const char* refused = readFields(object, kTextureOptionFields, ret);
    SE_PRECONDITION2(refused == nullptr, false, "Convert TextureOption field %s failed!", refused);
    return true;
}

bool seval_to_TextureImageOption(const se::Value& v, Texture::ImageOption* ret) {
    SE_PRECONDITION2(v.isObject(), false, "Convert parameter to TextureImageOption failed!");
    se::Object* object = v.toObject();
    se::Value image;
    // The result is dropped on purpose: when "image" is no typed array the image stays as it was
    // and the remaining fields are still read.
    if (object->getProperty("image", &image)) typedArrayBytes(image, &ret->image.data, &ret->image.length);
    const char* refused = readFields(object, kImageOptionFields, ret);
    SE_PRECONDITION2(refused == nullptr, false, "Convert TextureImageOption field %s failed!", refused);
    return true;
}

// The array starts with eight little-endian 32-bit words: x, y, width, height, level, flipY,
// premultiplyAlpha and the image's byte length. The image bytes follow at byte 32.
bool seval_to_TextureSubImageOption(const se::Value& v, Texture::SubImageOption* ret) {
    static constexpr size_t kHeaderBytes = 32;
    uint8_t* bytes = nullptr;
    size_t length = 0;
    // The size test has to come first. It makes the word at byte 28 readable and keeps the
    // subtraction below from wrapping around: with 96 bytes in all, the image may declare at most
    // 64.
    SE_PRECONDITION2(typedArrayBytes(v, &bytes, &length) && bytes != nullptr && length >= kHeaderBytes, false,
                     "Convert parameter to TextureSubImageOption failed!");
    const uint32_t imageLength = littleEndianWord(bytes + 28);
    // The declared image must lie inside the array: the texture upload reads that many bytes.
    SE_PRECONDITION2(imageLength <= length - kHeaderBytes, false, "Convert parameter to TextureSubImageOption failed!");
    // Offsets can be negative: the low 16 bits are taken and read as signed, so a word of
    // 0xfffffffe gives -2.
    ret->x = static_cast<int16_t>(littleEndianWord(bytes) & 0xffffu);
    ret->y = static_cast<int16_t>(littleEndianWord(bytes + 4) & 0xffffu);
    ret->width = static_cast<uint16_t>(littleEndianWord(bytes + 8));
    ret->height = static_cast<uint16_t>(littleEndianWord(bytes + 12));
    ret->level = static_cast<uint8_t>(littleEndianWord(bytes + 16));
    ret->flipY = littleEndianWord(bytes + 20) != 0;
    ret->premultiplyAlpha = littleEndianWord(bytes + 24) != 0;
    ret->imageDataLength = imageLength;
    // Points into the script's array rather than to a copy, so the upload must happen while that
    // array is alive.
    ret->imageData = bytes + kHeaderBytes;
    return true;
}

namespace {

// Null when the template converts, else what could not be read.
const char* templateFrom(const se::Value& v, ProgramLib::Template* ret) {
    // Returns the message instead of reporting it, because the two callers differ: the single
    // conversion reports it, the list conversion drops the element silently.
    if (!v.isObject()) return "Convert parameter to ProgramLib Template failed!";
    se::Object* object = v.toObject();
    se::Value value;
    if (object->getProperty("id", &value)) {
        uint32_t id = 0;
        if (!seval_to_uint32(value, &id)) return "Convert id failed!";
        // Read as unsigned and stored as signed, so an id above 2147483647 becomes negative.
        ret->id = static_cast<int32_t>(id);
    }
    // Of the keys read here only "id" and "defines" can fail the template. The three strings are
    // read without testing the result.
    if (object->getProperty("name", &value)) seval_to_std_string(value, &ret->name);
    if (object->getProperty("vert", &value)) seval_to_std_string(value, &ret->vert);
    if (object->getProperty("frag", &value)) seval_to_std_string(value, &ret->frag);
    if (object->getProperty("defines", &value) && !seval_to_kitevaluevector(value, &ret->defines)) {
        return "Convert defines failed!";
    }
    return nullptr;
}

}  // namespace

bool seval_to_ProgramLib_Template(const se::Value& v, ProgramLib::Template* ret) {
    const char* failure = templateFrom(v, ret);
    SE_PRECONDITION2(failure == nullptr, false, "%s", failure);
    return true;
}

bool seval_to_std_vector_ProgramLib_Template(const se::Value& v, std::vector<ProgramLib::Template>* ret) {
    SE_PRECONDITION2(v.isObject(), false, "Convert parameter to vector of ProgramLib Template failed!");
    se::Object* array = v.toObject();
    uint32_t length = 0;
    if (!elementsToWalk(array, &length)) return false;
    // The length is only an upper bound, since elements may be left out. After such a gap an index
    // in the result no longer equals the script index.
    ret->reserve(length);
    se::Value element;
    for (uint32_t i = 0; i < length; ++i) {
        if (!array->getArrayElement(i, &element)) continue;
        // Elements that do not convert are left out without a message.
        ProgramLib::Template converted;
        if (templateFrom(element, &converted) == nullptr) ret->push_back(std::move(converted));
    }
    return true;
}

bool seval_to_EffectProperty(const se::Value& v, Pass::Properties* ret) {
    if (v.isNullOrUndefined()) {
        // Null and undefined empty the output, whereas an object adds to whatever it already
        // holds.
        ret->clear();
        return true;
    }
    SE_PRECONDITION2(v.isObject(), false, "Convert parameter to EffectProperty failed!");
    std::vector<std::string> keys;
    v.toObject()->getAllKeys(&keys);
    se::Value value;
    for (const std::string& key : keys) {
        // Values that are not objects cannot describe a parameter and are passed over without a
        // message, so the pass does not declare them.
        if (!v.toObject()->getProperty(key.c_str(), &value) || !value.isObject()) continue;
        // A description that does not convert is reported and entered empty: the pass still
        // declares the property, and the rest of the description is still read.
        Parameter parameter;
        if (!seval_to_TechniqueParameter(value, &parameter)) parameter = Parameter();
        // Entered under the hash of the key in the properties object, not under the "name" inside
        // the description, which may differ.
        ret->emplace(kite::renderer::hashName(key), parameter);
    }
    return true;
}

namespace {

// Reads "name", "type", "size" and "value"; the message names what could not be read.
const char* describeParameter(se::Object* object, ParameterDescription* d) {
    se::Value value;
    if (object->getProperty("name", &value)) seval_to_std_string(value, &d->name);
    // The type must be known before "value" is read, because whether a plain array or an object is
    // acceptable depends on it.
    if (object->getProperty("type", &value) && !seval_to_uint8(value, &d->type)) return "Convert Parameter type failed!";
    if (object->getProperty("size", &value) && !seval_to_uint8(value, &d->size)) return "Convert Parameter size failed!";
    if (!object->getProperty("value", &value)) return nullptr;
    const auto type = static_cast<ParameterType>(d->type);
    if (value.isNumber()) {
        d->size = 1;
        d->hasNumber = true;
        d->number = value.toNumber();
        return nullptr;
    }
    // A string, a boolean or null leaves the description without data. A numeric type then becomes
    // a parameter of 0 entries, and a texture type one with a null texture.
    if (!value.isObject()) return nullptr;
    se::Object* held = value.toObject();
    if (held->isArray()) {
        // Plain arrays are lists of textures only. Numbers must come in a typed array or a buffer:
        // [1, 2, 3] is refused where a Float32Array of the same numbers is taken.
        if (!Parameter::isTextureType(type)) return "Convert Parameter val failed!";
        d->hasTextureList = textureList(held, &d->textures);
    } else if (held->isTypedArray()) {
        held->getTypedArrayData(&d->data, &d->byteLength);
    } else if (held->isArrayBuffer()) {
        held->getArrayBufferData(&d->data, &d->byteLength);
    } else if (Parameter::isTextureType(type)) {
        d->hasTexture = true;
        d->texture = textureOf(value);
    }
    return nullptr;
}

// Null when the description makes a parameter of its type.
const char* buildParameter(const ParameterDescription& d, Parameter* ret) {
    const auto type = static_cast<ParameterType>(d.type);
    if (Parameter::isIntType(type) || Parameter::isFloatType(type)) {
        if (d.hasNumber) {
            // One number is one component: it cannot fill a vector or a matrix.
            if (Parameter::getElements(type) != 1) return "Convert Parameter val failed!";
            // Both forms are made because the constructor takes the address of a value of its own
            // kind; the type then picks one.
            const int32_t asInt = static_cast<int32_t>(d.number);
            const float asFloat = static_cast<float>(d.number);
            *ret = Parameter::isIntType(type) ? Parameter(d.name, type, &asInt, 1) : Parameter(d.name, type, &asFloat, 1);
            return nullptr;
        }
        size_t count = 0;
        // For a one-component type 1020 bytes are the most that pass, 1020 / 4 = 255 entries; 1024
        // bytes would make 256 and are refused.
        if (!entryCount(d.byteLength, type, &count)) return "Convert Parameter val failed: more than 255 entries!";
        *ret = numbersParameter(d.name, type, d.data, count);
        return nullptr;
    }
    if (Parameter::isTextureType(type)) {
        if (d.hasTextureList && d.textures.size() > Parameter::kMaxCount) {
            return "Convert Parameter val failed: more than 255 textures!";
        }
        *ret = d.hasTextureList ? Parameter(d.name, type, d.textures) : Parameter(d.name, type, d.texture);
    }
    // A type that is neither numeric nor a texture also ends here as a success, with the output
    // left as the caller passed it.
    return nullptr;
}

}  // namespace

bool seval_to_TechniqueParameter(const se::Value& v, Parameter* ret) {
    SE_PRECONDITION2(v.isObject(), false, "Convert parameter to TechniqueParameter failed!");
    se::Object* object = v.toObject();
    se::Value probe;
    // An object with an updateSubImage member is taken to be the texture itself rather than a
    // description of one. This must be asked first, since read as a description it would lose its
    // texture. The parameter gets an empty name.
    if (object->getProperty("updateSubImage", &probe)) {
        *ret = Parameter("", ParameterType::TEXTURE_2D, textureOf(v));
        return true;
    }
    ParameterDescription description;
    const char* failure = describeParameter(object, &description);
    if (failure == nullptr) failure = buildParameter(description, ret);
    SE_PRECONDITION2(failure == nullptr, false, "%s", failure);
    return true;
}

bool seval_to_EffectPasses(const se::Value& v, kite::Vector<Pass>* ret) {
    SE_PRECONDITION2(v.isObject(), false, "Convert Effect Passes failed!");
    se::Object* array = v.toObject();
    uint32_t length = 0;
    if (!elementsToWalk(array, &length)) return false;
    se::Value element;
    for (uint32_t i = 0; i < length; ++i) {
        // Holes and elements that are not objects are skipped, so the native pass indices count
        // only the real descriptions.
        if (!array->getArrayElement(i, &element) || !element.isObject()) continue;
        se::Object* description = element.toObject();
        se::Value value;
        Pass::Properties properties;
        kite::ValueMap defines;
        std::string programName;
        if (description->getProperty("_properties", &value) && value.isObject()) {
            if (!seval_to_EffectProperty(value, &properties)) return false;
        }
        if (description->getProperty("_defines", &value) && value.isObject()) {
            SE_PRECONDITION2(seval_to_kitevaluemap(value, &defines), false, "Convert pass _defines failed!");
        }
        if (description->getProperty("_programName", &value) && value.isString()) programName = value.toString();
        auto* pass = new Pass(programName, properties, defines);
        // Given to the autorelease pool at once, so the return on a refused state below needs no
        // release of its own.
        pass->autorelease();
        if (description->getProperty("_stage", &value) && value.isString()) pass->setStage(value.toString());
        const char* refused = readPassState(description, pass);
        // One refused state fails the whole list, but the passes converted before it are already
        // in the output.
        SE_PRECONDITION2(refused == nullptr, false, "Convert pass state %s failed!", refused);
        ret->pushBack(pass);
    }
    return true;
}

bool seval_to_EffectTechnique(const se::Value& v, Technique** ret) {
    SE_PRECONDITION2(v.isObject(), false, "Convert Effect Technique failed!");
    se::Object* object = v.toObject();
    se::Value value;
    std::string name;
    if (object->getProperty("_name", &value) && value.isString()) name = value.toString();
    // The passes are required, unlike the name, which stays empty when absent. Without them the
    // technique fails with no message of its own here.
    if (!object->getProperty("_passes", &value) || !value.isObject()) return false;
    kite::Vector<Pass> passes;
    if (!seval_to_EffectPasses(value, &passes)) return false;
    auto* technique = new Technique(name, passes);
    // The caller receives a pointer it does not own and must put it in a container or retain it
    // before the pool is drained.
    technique->autorelease();
    *ret = technique;
    return true;
}

bool seval_to_EffectAsset(const se::Value& v, kite::Vector<Technique>* ret) {
    SE_PRECONDITION2(v.isObject() && v.toObject()->isArray(), false, "Convert Effect Asset Failed!");
    se::Object* array = v.toObject();
    uint32_t length = 0;
    if (!elementsToWalk(array, &length)) return false;
    se::Value element;
    for (uint32_t i = 0; i < length; ++i) {
        // An element that is no object is skipped, but an object that fails to convert ends the
        // whole asset. Techniques before it stay in the output.
        if (!array->getArrayElement(i, &element) || !element.isObject()) continue;
        Technique* technique = nullptr;
        SE_PRECONDITION2(seval_to_EffectTechnique(element, &technique), false, "Effect Technique Create Failed!");
        ret->pushBack(technique);
    }
    return true;
}

namespace {

// The parameter that setProperty of an effect builds for a property of the given type.
bool propertyValue(const std::string& name, ParameterType type, const se::Value& v, bool direct, Parameter* out) {
    if (type == ParameterType::INT) {
        int32_t value = 0;
        // The result is not tested, so an unsuitable value does not refuse the property.
        seval_to_int32(v, &value);
        *out = Parameter(name, type, &value, 1);
        return true;
    }
    if (type == ParameterType::FLOAT) {
        // Anything that is not a number, and NaN as well, sets 0 instead of failing.
        const float value = v.isNumber() && !std::isnan(v.toNumber()) ? v.toFloat() : 0.0f;
        *out = Parameter(name, type, &value, 1);
        return true;
    }
    if (Parameter::isIntType(type) || Parameter::isFloatType(type)) {
        uint8_t* data = nullptr;
        size_t length = 0;
        // Every numeric type left at this point needs a typed array, even one of a single
        // component. The two checks inside only choose the message: the second one fails
        // unconditionally.
        if (!typedArrayBytes(v, &data, &length)) {
            SE_PRECONDITION2(!Parameter::isIntType(type), false, "Convert parameter to int array failed!");
            SE_PRECONDITION2(false, false, "Convert parameter to float array failed!");
        }
        size_t count = 0;
        SE_PRECONDITION2(entryCount(length, type, &count), false, "Convert parameter %s: %zu entries exceed 255!",
                         name.c_str(), count);
        // A direct parameter is built from the script object itself instead of its bytes. The
        // count still comes from the byte length, so the limit holds for both forms.
        if (direct) {
            *out = Parameter(name, type, v.toObject(), count);
        } else {
            *out = numbersParameter(name, type, data, count);
        }
        return true;
    }
    if (Parameter::isTextureType(type)) {
        uint32_t length = 0;
        // An array of exactly one texture is set as a single texture: [t] acts like t, [a, b]
        // becomes a list of two, and [] an empty list. For a value that is no array the length
        // stays 0, which keeps the unwrapping below from touching it.
        if (v.isObject() && v.toObject()->isArray() && v.toObject()->getArrayLength(&length) && length != 1) {
            std::vector<Texture2D*> textures;
            if (!textureList(v.toObject(), &textures)) return false;
            SE_PRECONDITION2(textures.size() <= Parameter::kMaxCount, false,
                             "Convert parameter %s: %zu textures exceed 255!", name.c_str(), textures.size());
            *out = Parameter(name, type, textures);
            return true;
        }
        se::Value only = v;
        if (length == 1) v.toObject()->getArrayElement(0, &only);
        *out = Parameter(name, type, textureOf(only));
        return true;
    }
    SE_PRECONDITION2(false, false, "Convert parameter %s: unknown type %d!", name.c_str(), static_cast<int>(type));
    return false;
}

}  // namespace

bool seval_to_Effect_setProperty(const std::string& name, const se::Value& v, EffectBase* effect, int32_t passIdx,
                                 bool direct) {
    SE_PRECONDITION2(effect != nullptr, false, "Invalid Native Object");
    kite::Vector<Pass>& passes = effect->getPasses();
    // -1 stands for every pass; otherwise the index must name an existing one. With two passes 0
    // and 1 are accepted and 2 is refused.
    SE_PRECONDITION2(passIdx == -1 || (passIdx >= 0 && size_t(passIdx) < passes.size()), false,
                     "Pass index %d is out of range!", passIdx);
    for (size_t i = 0; i < passes.size(); ++i) {
        if (passIdx != -1 && size_t(passIdx) != i) continue;
        Pass* pass = passes.at(i);
        const Parameter* declared = pass->getProperty(name);
        // A pass that does not declare the property is left alone, and the call succeeds even if
        // no pass declares it.
        if (declared == nullptr) continue;
        Parameter parameter;
        // Built anew for each pass, because two passes may declare the same name with different
        // types. A refusal at a later pass leaves the earlier ones with the new value.
        if (!propertyValue(name, declared->getType(), v, direct, &parameter)) return false;
        pass->setProperty(name, parameter);
    }
    return true;
}
