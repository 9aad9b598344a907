/*
 * Switches vertex attributes, sets their layout and answers queries about them. Changes are
 * checked and then go through glStateCache, whereas the queries read GL directly and turn the
 * answer into a script value chosen by pname.
 */
#include "bindings/gl/manual/VertexFunctions.h"

#include "bindings/gl/manual/WebGLObject.h"
#include "scripting/jswrapper/Object.h"

namespace kite {
namespace bindings {
namespace webgl {

namespace {

bool isAttributeType(GLenum type) {
    return type == GL_BYTE || type == GL_UNSIGNED_BYTE || type == GL_SHORT || type == GL_UNSIGNED_SHORT ||
           type == GL_FLOAT;
}

// What stride and offset must be multiples of for the type.
int32_t alignmentOf(GLenum type) {
    if (type == GL_SHORT || type == GL_UNSIGNED_SHORT) return 2;
    if (type == GL_FLOAT) return 4;
    return 1;
}

// The state cache keeps records of the attributes GL ES promises every driver has, and
// drops a call past them without telling: the index is refused here as GL refuses it.
bool isAttributeIndex(GLuint index) { return index < glStateCache::kMaxVertexAttributes; }

}  // namespace

GLCheck enableVertexAttribArray(GLuint index) {
    if (!isAttributeIndex(index)) return GLCheck::failed(GL_INVALID_VALUE);
    glStateCache::enableVertexAttribArray(index);
    return GLCheck::passed();
}

GLCheck disableVertexAttribArray(GLuint index) {
    if (!isAttributeIndex(index)) return GLCheck::failed(GL_INVALID_VALUE);
    glStateCache::disableVertexAttribArray(index);
    return GLCheck::passed();
}

se::Value getVertexAttrib(GLuint index, GLenum pname) {
    se::Value result;
    if (pname == GL_CURRENT_VERTEX_ATTRIB) {
        GLfloat values[4] = {0, 0, 0, 0};
        gl.GetVertexAttribfv(index, pname, values);
        // The array starts with a reference held by this function. It is given up only after
        // result holds the array, since dropping it earlier could free the array.
        se::Object* array = se::Object::createTypedArray(se::Object::TypedArrayType::FLOAT32, values, sizeof values);
        result.setObject(array);
        array->decRef();
        return result;
    }
    // GL writes nothing when it rejects the index or pname, so the answer is then built from this
    // 0.
    GLint value = 0;
    gl.GetVertexAttribiv(index, pname, &value);
    if (pname == GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING) {
        // GL knows only the buffer's name, so the registry is searched for its script object. A
        // name without one, such as 0 for no buffer, becomes null.
        if (!scriptObjectForGLName(registryOf(WebGLKind::Buffer), static_cast<GLuint>(value), &result)) {
            result.setNull();
        }
    } else if (pname == GL_VERTEX_ATTRIB_ARRAY_ENABLED || pname == GL_VERTEX_ATTRIB_ARRAY_NORMALIZED) {
        result.setBoolean(value != 0);
    } else {
        result.setInt32(value);
    }
    return result;
}

se::Value getVertexAttribOffset(GLuint index, GLenum pname) {
    se::Value result;
    if (pname != GL_VERTEX_ATTRIB_ARRAY_POINTER) return result;
    void* pointer = nullptr;
    gl.GetVertexAttribPointerv(index, pname, &pointer);
    result.setNumber(static_cast<double>(reinterpret_cast<intptr_t>(pointer)));
    return result;
}

GLCheck vertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLint stride, GLint offset) {
    if (!isAttributeIndex(index)) return GLCheck::failed(GL_INVALID_VALUE);
    if (!isAttributeType(type)) return GLCheck::failed(GL_INVALID_ENUM);
    // The cast turns a negative stride into a huge number, so one comparison covers both ends: -4
    // becomes 4294967292 and is refused, while 0 to 255 pass.
    if (static_cast<uint32_t>(stride) >= 256) return GLCheck::failed(GL_INVALID_VALUE);
    if (offset < 0) return GLCheck::failed(GL_INVALID_VALUE);
    const int32_t alignment = alignmentOf(type);
    // For GL_FLOAT the alignment is 4: stride 12 with offset 8 passes, but offset 6 leaves 2 and
    // is refused. The type was checked first because alignmentOf answers 1 for a type it does not
    // know.
    if (stride % alignment != 0 || offset % alignment != 0) return GLCheck::failed(GL_INVALID_OPERATION);
    glStateCache::vertexAttribPointer(index, size, type, normalized, stride, static_cast<uint64_t>(offset));
    return GLCheck::passed();
}

}  // namespace webgl
}  // namespace bindings
}  // namespace kite
