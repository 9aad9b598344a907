/*
 * Picks, for a GL uniform type, the function that sends its values to GL and the number of bytes
 * one element takes. The table is built on the first lookup and holds two setters per type, one
 * for a lone value and one for arrays. Small templates stamp out those setters from members of the
 * GL dispatch table, so adding a type takes one table row. A caller looks its setter up once
 * through findUniformSetter and can then call it with a location, a count and raw bytes.
 */
#include "renderer/gfx/UniformSetters.h"

#include "renderer/gfx/GLDispatch.h"

#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>

#include <cstring>
#include <unordered_map>

namespace kite {
namespace renderer {

namespace {

// Reads one four-byte value as the element type it was stored with, then converts it to T. A
// stored float 2.7 becomes the integer 2, and a stored int 3 stays 3. The value must fit T,
// because C++ leaves an out-of-range float to integer conversion undefined.
template <typename T>
T firstValue(const void* data, uint8_t elementType) {
    if (elementType == kUniformElementInt) {
        int32_t value;
        // memcpy instead of a pointer cast keeps the read valid for data of any alignment.
        memcpy(&value, data, sizeof(value));
        return static_cast<T>(value);
    }
    float value;
    memcpy(&value, data, sizeof(value));
    return static_cast<T>(value);  // truncated toward zero
}

// Serves ints, bools and samplers alike. Going through firstValue lets a texture unit stored as
// the float 3.0 still arrive as unit 3. The count is ignored, since Uniform1i sets one value.
void intSetter(GLint location, GLsizei, const void* data, uint8_t elementType) {
    gl.Uniform1i(location, firstValue<GLint>(data, elementType));
}

void unsignedSetter(GLint location, GLsizei, const void* data, uint8_t elementType) {
    gl.Uniform1ui(location, firstValue<GLuint>(data, elementType));
}

void floatSetter(GLint location, GLsizei, const void* data, uint8_t) {
    float value;
    memcpy(&value, data, sizeof(value));
    gl.Uniform1f(location, value);
}

// These are pointers to members of GLDispatch, not GL function addresses.
template <typename T>
using VectorFunction = void(GL_APIENTRYP GLDispatch::*)(GLint, GLsizei, const T*);
using MatrixFunction = void(GL_APIENTRYP GLDispatch::*)(GLint, GLsizei, GLboolean, const GLfloat*);

// The entry point is read out of gl at each call, so the table may be built before gl has been
// filled. Nothing is converted here: data must already hold count times the component number of
// values of type T.
template <typename T, VectorFunction<T> Function>
void vectorSetter(GLint location, GLsizei count, const void* data, uint8_t) {
    (gl.*Function)(location, count, static_cast<const T*>(data));
}

// GL_FALSE means no transposition, so the floats must be laid out column by column.
template <MatrixFunction Function>
void matrixSetter(GLint location, GLsizei count, const void* data, uint8_t) {
    (gl.*Function)(location, count, GL_FALSE, static_cast<const GLfloat*>(data));
}

// The two ways to set a uniform of one type; findUniformSetter chooses between them by whether the
// uniform is an array.
struct SetterPair {
    UniformSetterInfo single;
    UniformSetterInfo array;
};

// Vector calls take a count, so one setter does for single values and arrays. Every component is
// four bytes wide: a vec3 has 3 components and reads 12 bytes per element.
template <typename T, VectorFunction<T> Function>
SetterPair vector(uint32_t components) {
    const UniformSetterInfo info{&vectorSetter<T, Function>, components * 4u, false};
    return {info, info};
}

// Takes the number of floats, not of columns: a mat3 passes 9 and reads 36 bytes per element,
// tightly packed with no padding between columns.
template <MatrixFunction Function>
SetterPair matrix(uint32_t floats) {
    const UniformSetterInfo info{&matrixSetter<Function>, floats * 4u, false};
    return {info, info};
}

// Scalars set one value alone, but whole arrays through the vector call.
template <typename T, VectorFunction<T> ArrayFunction>
SetterPair scalar(UniformSetter single) {
    return {{single, 4u, true}, {&vectorSetter<T, ArrayFunction>, 4u, false}};
}

SetterPair integerScalar() { return scalar<GLint, &GLDispatch::Uniform1iv>(&intSetter); }

const std::unordered_map<GLenum, SetterPair>& setterTable() {
    // A function-local static is initialised once, on first use, even when several threads arrive
    // together.
    static const std::unordered_map<GLenum, SetterPair> table = [] {
        std::unordered_map<GLenum, SetterPair> t;
        t[GL_FLOAT] = scalar<GLfloat, &GLDispatch::Uniform1fv>(&floatSetter);
        t[GL_FLOAT_VEC2] = vector<GLfloat, &GLDispatch::Uniform2fv>(2);
        t[GL_FLOAT_VEC3] = vector<GLfloat, &GLDispatch::Uniform3fv>(3);
        t[GL_FLOAT_VEC4] = vector<GLfloat, &GLDispatch::Uniform4fv>(4);
        // GL has no upload call for bools, so they share the integer setters and take four bytes
        // each.
        t[GL_INT] = t[GL_BOOL] = integerScalar();
        t[GL_INT_VEC2] = t[GL_BOOL_VEC2] = vector<GLint, &GLDispatch::Uniform2iv>(2);
        t[GL_INT_VEC3] = t[GL_BOOL_VEC3] = vector<GLint, &GLDispatch::Uniform3iv>(3);
        t[GL_INT_VEC4] = t[GL_BOOL_VEC4] = vector<GLint, &GLDispatch::Uniform4iv>(4);
        t[GL_UNSIGNED_INT] = scalar<GLuint, &GLDispatch::Uniform1uiv>(&unsignedSetter);
        t[GL_UNSIGNED_INT_VEC2] = vector<GLuint, &GLDispatch::Uniform2uiv>(2);
        t[GL_UNSIGNED_INT_VEC3] = vector<GLuint, &GLDispatch::Uniform3uiv>(3);
        t[GL_UNSIGNED_INT_VEC4] = vector<GLuint, &GLDispatch::Uniform4uiv>(4);
        t[GL_FLOAT_MAT2] = matrix<&GLDispatch::UniformMatrix2fv>(4);
        t[GL_FLOAT_MAT3] = matrix<&GLDispatch::UniformMatrix3fv>(9);
        t[GL_FLOAT_MAT4] = matrix<&GLDispatch::UniformMatrix4fv>(16);
        // A 2x3 matrix has two columns of three rows, hence 6 floats, the same number as 3x2 but
        // in another order.
        t[GL_FLOAT_MAT2x3] = matrix<&GLDispatch::UniformMatrix2x3fv>(6);
        t[GL_FLOAT_MAT3x2] = matrix<&GLDispatch::UniformMatrix3x2fv>(6);
        t[GL_FLOAT_MAT2x4] = matrix<&GLDispatch::UniformMatrix2x4fv>(8);
        t[GL_FLOAT_MAT4x2] = matrix<&GLDispatch::UniformMatrix4x2fv>(8);
        t[GL_FLOAT_MAT3x4] = matrix<&GLDispatch::UniformMatrix3x4fv>(12);
        t[GL_FLOAT_MAT4x3] = matrix<&GLDispatch::UniformMatrix4x3fv>(12);
        // Every sampler uniform holds a texture unit.
        for (GLenum sampler : {GL_SAMPLER_2D, GL_SAMPLER_CUBE, GL_SAMPLER_3D, GL_SAMPLER_2D_SHADOW,
                               GL_SAMPLER_2D_ARRAY, GL_SAMPLER_2D_ARRAY_SHADOW, GL_SAMPLER_CUBE_SHADOW,
                               GL_INT_SAMPLER_2D, GL_INT_SAMPLER_3D, GL_INT_SAMPLER_CUBE, GL_INT_SAMPLER_2D_ARRAY,
                               GL_UNSIGNED_INT_SAMPLER_2D, GL_UNSIGNED_INT_SAMPLER_3D, GL_UNSIGNED_INT_SAMPLER_CUBE,
                               GL_UNSIGNED_INT_SAMPLER_2D_ARRAY, GL_SAMPLER_EXTERNAL_OES,
                               GL_SAMPLER_2D_MULTISAMPLE, GL_INT_SAMPLER_2D_MULTISAMPLE,
                               GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE, GL_SAMPLER_2D_MULTISAMPLE_ARRAY,
                               GL_INT_SAMPLER_2D_MULTISAMPLE_ARRAY, GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE_ARRAY,
                               GL_SAMPLER_BUFFER, GL_INT_SAMPLER_BUFFER, GL_UNSIGNED_INT_SAMPLER_BUFFER,
                               GL_SAMPLER_CUBE_MAP_ARRAY, GL_SAMPLER_CUBE_MAP_ARRAY_SHADOW,
                               GL_INT_SAMPLER_CUBE_MAP_ARRAY, GL_UNSIGNED_INT_SAMPLER_CUBE_MAP_ARRAY}) {
            t[sampler] = integerScalar();
        }
        return t;
    }();
    return table;
}

}  // namespace

UniformSetterInfo findUniformSetter(GLenum type, bool isArray) {
    auto found = setterTable().find(type);
    // An unlisted type yields a default info with a null setter, which the caller has to test
    // before calling.
    if (found == setterTable().end()) return {};
    return isArray ? found->second.array : found->second.single;
}

}  // namespace renderer
}  // namespace kite
