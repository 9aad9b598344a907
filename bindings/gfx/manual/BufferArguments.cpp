/*
 * Converts script values for buffer formats, refusing what the device layer could not size a
 * buffer with. Both index conversions share one test and one message, and differ in whether a
 * value that is no number is refused first.
 */
#include "bindings/gfx/manual/BufferArguments.h"

namespace kite {
namespace bindings {

namespace {

constexpr const char* kNotIndexFormat = "the index format is none of 5121, 5123 and 5125!";

bool isIndexFormat(uint16_t format) { return renderer::IndexBuffer::bytesPerIndexOf(format) != 0; }

}  // namespace

bool FormatHolderArg::from(const se::Value& v, renderer::VertexFormat** out) {
    *out = nullptr;
    se::Value format;
    // The order matters: toObject is reached only for an object.
    if (!v.isObject() || !v.toObject()->getProperty("_nativeObj", &format)) return false;
    return VertexFormatArg::from(format, out);
}

bool IndexFormatArg::from(const se::Value& v, uint16_t* out, const char** refusal) {
    *out = v.toUint16();
    if (isIndexFormat(*out)) return true;
    *refusal = kNotIndexFormat;
    return false;
}

bool IndexFormatField::from(const se::Value& v, uint16_t* out, const char** refusal) {
    // A failed conversion returns here with the field's own message, before the format test could
    // replace it.
    if (!FieldValue::from(v, out, refusal)) return false;
    if (isIndexFormat(*out)) return true;
    *refusal = kNotIndexFormat;
    return false;
}

}  // namespace bindings
}  // namespace kite
