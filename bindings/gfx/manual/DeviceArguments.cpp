/*
 * Turns loosely typed script structures into plain records for the device operations. Each
 * conversion resets its record first, then overwrites only what script supplied in a usable form,
 * so defaults survive bad values. Clear options and frame-buffer options refuse a value that is no
 * object; uniforms and vertex elements accept anything and may come out empty. Conversion only
 * reads and records: no device call is made here.
 */
#include "bindings/gfx/manual/DeviceArguments.h"

#include <cstdio>

#include "bindings/core/NativeObjects.h"
#include "bindings/core/TypedArrayArgs.h"
#include "renderer/gfx/DeviceGraphics.h"
#include "renderer/gfx/RenderTarget.h"

namespace kite {
namespace bindings {

namespace {

using renderer::DeviceGraphics;
using renderer::RenderTarget;

// The elements of an array value; false for what is no array object.
bool arrayLengthOf(const se::Value& v, uint32_t* length) {
    *length = 0;
    return v.isObject() && v.toObject()->isArray() && walkableArrayLength(v.toObject(), length);
}

// Leaves out untouched unless the array has exactly four entries, and then replaces only those
// that are numbers. Starting from 0, 0, 0, 1, the array [0.5, "x", 0.25, 1] gives 0.5, 0, 0.25, 1,
// while [1, 1, 1] changes nothing.
void readClearColor(const se::Value& color, float* out) {
    if (!color.isObject() || !color.toObject()->isArray()) {
        fputs("Invalid clear color flag!\n", stderr);
        fflush(stderr);
        return;
    }
    uint32_t length = 0;
    if (!color.toObject()->getArrayLength(&length) || length != 4) return;
    for (uint32_t i = 0; i < 4; ++i) {
        se::Value component;
        if (color.toObject()->getArrayElement(i, &component) && component.isNumber()) out[i] = component.toFloat();
    }
}

// A target that is no bound render target (another class's object included) is null.
RenderTarget* targetOf(const se::Value& v) {
    RenderTarget* target = nullptr;
    return nativeFromScript(v, &target) ? target : nullptr;
}

// An attachment key present with an object value.
bool readAttachment(se::Object* options, const char* key, RenderTarget** out) {
    se::Value value;
    // False means the key is to be left alone, as for a missing key or a number. An object of the
    // wrong class still answers true with a null target, so the attachment is set to null.
    if (!options->getProperty(key, &value) || !value.isObject()) return false;
    *out = targetOf(value);
    return true;
}

void readColorAttachments(se::Object* options, FrameBufferAttachments* out) {
    se::Value colors;
    uint32_t length = 0;
    // An empty array counts as no colors at all: setsColors stays false and the current color
    // buffers are not replaced.
    if (!options->getProperty("colors", &colors) || !arrayLengthOf(colors, &length) || length == 0) return;
    out->setsColors = true;
    out->colors.reserve(length);
    for (uint32_t i = 0; i < length; ++i) {
        se::Value element;
        colors.toObject()->getArrayElement(i, &element);
        // One entry is pushed per element, null included, so positions are kept: [a, 7, b] becomes
        // a, null, b.
        out->colors.push_back(targetOf(element));
    }
}

// Refuses nothing: a missing name, type or num is converted from an undefined value.
renderer::VertexFormat::Info elementOf(se::Object* description) {
    se::Value name, type, num, normalize;
    description->getProperty("name", &name);
    description->getProperty("type", &type);
    description->getProperty("num", &num);
    renderer::VertexFormat::Info info;
    info.name = name.toStringForce();
    info.num = num.toUint32();
    info.type = type.toUint16();
    // Each element states its own flag; one without the key is not normalized.
    if (description->getProperty("normalize", &normalize)) seval_to_boolean(normalize, &info.normalize);
    return info;
}

}  // namespace

bool StdArg<ClearOptions>::from(const se::Value& v, ClearOptions* out) {
    *out = ClearOptions{};
    if (!v.isObject()) return false;
    se::Object* options = v.toObject();
    se::Value value;
    // Presence of the key alone raises the flag. A depth of "x" still requests a depth clear,
    // using the default 1.0.
    if (options->getProperty("color", &value)) {
        out->flags |= DeviceGraphics::kClearColor;
        readClearColor(value, out->color);
    }
    if (options->getProperty("depth", &value)) {
        out->flags |= DeviceGraphics::kClearDepth;
        if (value.isNumber()) out->depth = value.toNumber();
    }
    if (options->getProperty("stencil", &value)) {
        out->flags |= DeviceGraphics::kClearStencil;
        if (value.isNumber()) out->stencil = value.toInt32();
    }
    return true;
}

// Always succeeds; an unsupported value leaves the kind at None, which the operation ignores. For
// a typed array only the pointer and length are stored, so the record must not outlive the array's
// storage.
bool StdArg<UniformArgument>::from(const se::Value& v, UniformArgument* out) {
    *out = UniformArgument{};
    if (v.isNumber()) {
        out->kind = UniformArgument::Kind::Float;
        out->floatValue = v.toFloat();
    } else if (v.isBoolean()) {
        out->kind = UniformArgument::Kind::Int;
        out->intValue = v.toBoolean() ? 1 : 0;
    } else {
        TypedArrayBytes bytes;
        if (typedArrayBytesOf(v, &bytes)) {
            out->kind = UniformArgument::Kind::Bytes;
            out->bytes = bytes.data;
            out->byteLength = bytes.length;
        }
    }
    return true;
}

bool FrameBufferOptionsArg::from(const se::Value& v, FrameBufferAttachments* out, const char** refusal) {
    *out = FrameBufferAttachments{};
    if (!v.isObject()) {
        *refusal = "options argument isn't an object!";
        return false;
    }
    se::Object* options = v.toObject();
    // The four attachments are read independently, and each has its own flag to tell a key left
    // out from one that names a null target.
    readColorAttachments(options, out);
    out->setsDepth = readAttachment(options, "depth", &out->depth);
    out->setsStencil = readAttachment(options, "stencil", &out->stencil);
    out->setsDepthStencil = readAttachment(options, "depthStencil", &out->depthStencil);
    return true;
}

bool StdArg<std::vector<renderer::VertexFormat::Info>>::from(const se::Value& v,
                                                              std::vector<renderer::VertexFormat::Info>* out) {
    out->clear();
    uint32_t length = 0;
    if (!arrayLengthOf(v, &length)) return true;
    for (uint32_t i = 0; i < length; ++i) {
        se::Value element;
        // Skipped entries leave no gap, unlike color attachments: [{...}, 3, {...}] gives two
        // elements.
        if (v.toObject()->getArrayElement(i, &element) && element.isObject()) {
            out->push_back(elementOf(element.toObject()));
        }
    }
    return true;
}

}  // namespace bindings
}  // namespace kite
