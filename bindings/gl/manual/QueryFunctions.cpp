/*
 * Answers script's questions about GL: shader and program state, active variables, uniforms,
 * framebuffer attachments and the parameters of getParameter. Functions that return a Checked
 * leave the reporting of a failure to the frame in GLFrame.h, while the three Body structs near
 * the end are hand-written callbacks that count, convert and report for themselves. GL results
 * become numbers, booleans, strings, arrays or small objects, and GL names are turned back into
 * the script objects registered for them. Variables handed to GL are preset, so a query that GL
 * refuses still yields a known value.
 */
#include "bindings/gl/manual/QueryFunctions.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "bindings/core/BindingStyle.h"
#include "bindings/core/WrapperSite.h"
#include "foundation/Configuration.h"
#include "renderer/gfx/GLDispatch.h"
#include "renderer/gfx/GLStateCache.h"
#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/RowCallbacks.h"
#include "scripting/jswrapper/State.h"

namespace kite {
namespace bindings {
namespace webgl {

namespace {

// Takes an element count and passes createTypedArray a length in bytes: 4 floats give 16. T has to
// match the element type that the type argument names.
template <typename T>
se::Value typedArrayOf(se::Object::TypedArrayType type, const T* values, size_t count) {
    se::Object* array = se::Object::createTypedArray(type, values, count * sizeof(T));
    se::Value result;
    result.setObject(array);
    // Dropped only once the value holds the array; giving up the creation reference first could
    // free it before the caller gets it.
    array->decRef();
    return result;
}

se::Value arrayOf(const std::vector<se::Value>& values) {
    se::Object* array = se::Object::createArrayObject(values.size());
    for (uint32_t i = 0; i < values.size(); ++i) array->setArrayElement(i, values[i]);
    se::Value result;
    result.setObject(array);
    array->decRef();
    return result;
}

// Any nonzero GL value is true. The result is a script Array because typed arrays have no boolean
// element: 1, 1, 0, 1 becomes true, true, false, true.
se::Value booleansOf(const GLint* values, size_t count) {
    std::vector<se::Value> booleans;
    for (size_t i = 0; i < count; ++i) booleans.emplace_back(values[i] != 0);
    return arrayOf(booleans);
}

// A WebGL object by the GL name read: null below 1, undefined when not registered.
se::Value objectOfName(WebGLKind kind, GLint name) {
    se::Value result;
    if (name < 1) {
        result.setNull();
        return result;
    }
    scriptObjectForGLName(registryOf(kind), static_cast<GLuint>(name), &result);
    return result;
}

// A text query: the length, then the text up to its first NUL; "" when GL has none or
// reports an error.
template <typename ReadLength, typename ReadText>
std::string textOf(ReadLength readLength, ReadText readText) {
    GLint length = 0;
    readLength(&length);
    // This test comes before the error read, so when GL refuses the length query and length stays
    // 0, the error is left for script's getError. The read on the next line would take it away.
    if (length < 1) return "";
    if (gl.GetError() != GL_NO_ERROR) return "";
    // The length GL reports counts the closing NUL. A length of 5 gives 6 zeroed bytes, of which
    // GL may fill 5, so the text ends inside the buffer even if GL writes no terminator.
    std::vector<GLchar> text(static_cast<size_t>(length) + 1, '\0');
    readText(length, text.data());
    text.back() = '\0';
    return std::string(text.data());
}

// Builds the object script receives for one active attribute or uniform: an instance of the class
// webGLActiveInfoClass gives, or a plain object with the same three properties when it gives none.
// If creation fails, the result is a default-constructed value.
se::Value activeInfo(GLint size, GLenum type, const char* name) {
    se::Value result;
    se::Class* cls = webGLActiveInfoClass();
    se::Object* info = cls != nullptr ? se::Object::createObjectWithClass(cls) : se::Object::createPlainObject();
    if (info == nullptr) return result;
    info->setProperty("size", se::Value(size));
    info->setProperty("type", se::Value(static_cast<int32_t>(type)));
    info->setProperty("name", se::Value(name));
    result.setObject(info);
    info->decRef();
    return result;
}

// Shared by getActiveAttrib and getActiveUniform. The query and maxLengthName must belong
// together, since the name buffer is sized from the one and filled by the other.
template <typename Query>
Checked<se::Value> activeVariable(ProgramArg program, GLint index, GLenum maxLengthName, Query query) {
    Checked<se::Value> answer{GL_NO_ERROR, se::Value::Null};
    if (index < 0) return {GL_INVALID_VALUE, se::Value::Null};
    GLint maxLength = 0;
    gl.GetProgramiv(program.name(), maxLengthName, &maxLength);
    // One byte more than GL is told of, so a name is terminated even when the
    // program reports a maximum length of 0.
    std::vector<GLchar> name(static_cast<size_t>(maxLength > 0 ? maxLength : 0) + 1, '\0');
    // Values that GL does not write for a real variable. If GL refuses the index it leaves both
    // untouched, and the test after the query answers null with no emulated error; GL's own error
    // stays for getError.
    GLint size = -1;
    GLenum type = GLenum(-1);
    query(program.name(), static_cast<GLuint>(index), maxLength, nullptr, &size, &type, name.data());
    if (size == -1 || type == GLenum(-1)) return answer;
    answer.value = activeInfo(size, type, name.data());
    return answer;
}

const char* webGLExtensionName(const std::string& name) {
    if (name == "GL_EXT_texture_compression_s3tc") return "WEBGL_compressed_texture_s3tc";
    if (name == "GL_OES_compressed_ETC1_RGB8_texture") return "WEBGL_compressed_texture_etc1";
    if (name == "GL_IMG_texture_compression_pvrtc") return "WEBGL_compressed_texture_pvrtc";
    return nullptr;
}

void appendName(se::Object* list, const std::string& name) {
    // The length is read afresh for each name, so names from the GL string and from the
    // configuration share one list without a counter being passed around.
    uint32_t length = 0;
    list->getArrayLength(&length);
    const char* mapped = webGLExtensionName(name);
    list->setArrayElement(length, se::Value(mapped != nullptr ? std::string(mapped) : name));
}

}  // namespace

se::Value getShaderParameter(RequiredShaderArg shader, GLenum pname) {
    GLint value = 0;
    gl.GetShaderiv(shader.name(), pname, &value);
    // These two are yes-or-no states; other names, such as GL_SHADER_TYPE, stay numbers. A pname
    // GL refuses leaves value at 0, and script gets the number 0.
    if (pname == GL_DELETE_STATUS || pname == GL_COMPILE_STATUS) return se::Value(value != 0);
    return se::Value(value);
}

se::Value getProgramParameter(RequiredProgramArg program, GLenum pname) {
    GLint value = 0;
    gl.GetProgramiv(program.name(), pname, &value);
    // The GL query has run before this choice, so a pname outside the list still reaches GL and
    // may leave an error there, while script gets null.
    switch (pname) {
        case GL_DELETE_STATUS:
        case GL_LINK_STATUS:
        case GL_VALIDATE_STATUS:
            return se::Value(value > 0);
        case GL_ATTACHED_SHADERS:
        case GL_ACTIVE_UNIFORMS:
        case GL_ACTIVE_ATTRIBUTES:
            return se::Value(value);
        default:
            return se::Value::Null;
    }
}

std::string getProgramInfoLog(ProgramArg program) {
    const GLuint name = program.name();
    return textOf([name](GLint* length) { gl.GetProgramiv(name, GL_INFO_LOG_LENGTH, length); },
                  [name](GLint length, GLchar* text) { gl.GetProgramInfoLog(name, length, nullptr, text); });
}

std::string getShaderInfoLog(ShaderArg shader) {
    const GLuint name = shader.name();
    return textOf([name](GLint* length) { gl.GetShaderiv(name, GL_INFO_LOG_LENGTH, length); },
                  [name](GLint length, GLchar* text) { gl.GetShaderInfoLog(name, length, nullptr, text); });
}

std::string getShaderSource(ShaderArg shader) {
    const GLuint name = shader.name();
    return textOf([name](GLint* length) { gl.GetShaderiv(name, GL_SHADER_SOURCE_LENGTH, length); },
                  [name](GLint length, GLchar* text) { gl.GetShaderSource(name, length, nullptr, text); });
}

Checked<se::Value> getActiveAttrib(ProgramArg program, GLint index) {
    return activeVariable(program, index, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, gl.GetActiveAttrib);
}

Checked<se::Value> getActiveUniform(ProgramArg program, GLint index) {
    return activeVariable(program, index, GL_ACTIVE_UNIFORM_MAX_LENGTH, gl.GetActiveUniform);
}

Checked<se::Value> getAttachedShaders(ProgramArg program) {
    GLint count = 0;
    gl.GetProgramiv(program.name(), GL_ATTACHED_SHADERS, &count);
    // GL's own refusal is the error script reads: no name is INVALID_VALUE, the name of
    // something else INVALID_OPERATION.
    const GLenum refused = gl.GetError();
    // Reading the error cleared it in GL, so it is returned here for the frame to put into
    // pendingGLError, where getError finds it.
    if (refused != GL_NO_ERROR) return {refused, se::Value::Null};
    std::vector<GLuint> names(static_cast<size_t>(count > 0 ? count : 0), 0);
    if (count > 0) gl.GetAttachedShaders(program.name(), count, nullptr, names.data());
    se::Object* array = se::Object::createArrayObject(names.size());
    uint32_t next = 0;
    // Shaders without a registered script object are skipped, and next advances only when one is
    // stored, so the entries are contiguous: names 4, 5 and 6 with 5 unregistered fill elements 0
    // and 1.
    for (GLuint name : names) {
        se::Value shader;
        if (scriptObjectForGLName(registryOf(WebGLKind::Shader), name, &shader) && shader.isObject()) {
            array->setArrayElement(next++, shader);
        }
    }
    Checked<se::Value> answer;
    answer.value.setObject(array);
    array->decRef();
    return answer;
}

void appendExtensionNames(const char* glExtensions, se::Object* list) {
    const std::string all = glExtensions != nullptr ? glExtensions : "";
    size_t start = 0;
    // Once a name has been found, an empty last piece is ignored; a string that produced no name
    // adds that empty piece as its one entry.
    bool any = false;
    // Runs one step past the last character so that the final name is cut like the others. For
    // "A,,B" the cut at 1 gives A, the cut at 2 gives nothing because start is also 2, and the end
    // at 4 gives B.
    for (size_t at = 0; at <= all.size(); ++at) {
        const bool cut = at == all.size() || all[at] == ' ' || all[at] == ',';
        if (!cut) continue;
        // Doubled and trailing separators make no name.
        if (at > start || (!any && at == all.size())) appendName(list, all.substr(start, at - start));
        any = any || at > start;
        start = at + 1;
    }
    Configuration* configuration = Configuration::getInstance();
    if (configuration->supportsFloatTexture()) appendName(list, "OES_texture_float");
    if (configuration->supportsETC2()) appendName(list, "WEBGL_compressed_texture_etc");
    if (configuration->supportsStandardDerivatives()) appendName(list, "OES_standard_derivatives");
}

se::Value getSupportedExtensions() {
    se::Object* list = se::Object::createArrayObject(0);
    appendExtensionNames(reinterpret_cast<const char*>(gl.GetString(GL_EXTENSIONS)), list);
    se::Value result;
    result.setObject(list);
    list->decRef();
    return result;
}

Checked<se::Value> getFramebufferAttachmentParameter(GLenum target, GLenum attachment, GLenum pname) {
    if (target != GL_FRAMEBUFFER) return {GL_INVALID_ENUM, se::Value()};
    // The four attachment parameters have consecutive values, from the object type through the
    // name and level to the cube map face, so a range test admits exactly those.
    if (pname < GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE || pname > GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE) {
        return {GL_INVALID_ENUM, se::Value()};
    }
    GLint value = 0;
    gl.GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, pname, &value);
    if (pname != GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME) return checkedValue(se::Value(value));
    // The name alone does not tell a texture from a renderbuffer, since the two are numbered
    // separately, so the type picks the registry. Any other type, GL_NONE included, answers null.
    GLint type = 0;
    gl.GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    if (type != GL_TEXTURE && type != GL_RENDERBUFFER) return checkedValue(se::Value::Null);
    se::Value result;
    const WebGLKind kind = type == GL_TEXTURE ? WebGLKind::Texture : WebGLKind::Renderbuffer;
    if (!scriptObjectForGLName(registryOf(kind), static_cast<GLuint>(value), &result)) result.setInt32(value);
    return checkedValue(result);
}

namespace {

// GL has no query for a uniform's type by location, so this walks the active uniforms and compares
// the location of each name, at two GL calls per uniform. GLenum(-1) means that none of those
// names has this location.
GLenum uniformTypeAt(GLuint program, GLint location) {
    GLint count = 0;
    GLint maxLength = 0;
    gl.GetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    gl.GetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    std::vector<GLchar> name(static_cast<size_t>(maxLength > 0 ? maxLength : 0) + 1, '\0');
    for (GLint i = 0; i < count; ++i) {
        GLint size = 0;
        GLenum type = 0;
        // Cleared on each round, so a query GL refuses cannot leave the previous uniform's name to
        // be looked up again.
        name[0] = '\0';
        gl.GetActiveUniform(program, GLuint(i), maxLength, nullptr, &size, &type, name.data());
        name.back() = '\0';
        if (gl.GetUniformLocation(program, name.data()) == location) return type;
    }
    return GLenum(-1);
}

// How to read a uniform of one type: count is its number of scalars, so a mat3 has 9, and kind
// picks the GL getter and the form of the script value.
struct UniformShape {
    GLenum type;
    uint32_t count;
    enum { Float, Int, Bool } kind;
};

// A type has to be listed here to be readable. getUniform reads into 16 floats or 4 ints, which
// fits the largest rows, GL_FLOAT_MAT4 and the four-element vectors; a larger row needs a larger
// buffer there.
constexpr UniformShape kUniformShapes[] = {
    {GL_FLOAT, 1, UniformShape::Float},        {GL_FLOAT_VEC2, 2, UniformShape::Float},
    {GL_FLOAT_VEC3, 3, UniformShape::Float},   {GL_FLOAT_VEC4, 4, UniformShape::Float},
    {GL_FLOAT_MAT2, 4, UniformShape::Float},   {GL_FLOAT_MAT3, 9, UniformShape::Float},
    {GL_FLOAT_MAT4, 16, UniformShape::Float},  {GL_INT, 1, UniformShape::Int},
    {GL_SAMPLER_2D, 1, UniformShape::Int},     {GL_SAMPLER_CUBE, 1, UniformShape::Int},
    {GL_INT_VEC2, 2, UniformShape::Int},       {GL_INT_VEC3, 3, UniformShape::Int},
    {GL_INT_VEC4, 4, UniformShape::Int},       {GL_BOOL, 1, UniformShape::Bool},
    {GL_BOOL_VEC2, 2, UniformShape::Bool},     {GL_BOOL_VEC3, 3, UniformShape::Bool},
    {GL_BOOL_VEC4, 4, UniformShape::Bool},
};

}  // namespace

Checked<se::Value> getUniform(RequiredProgramArg program, RequiredLocation location) {
    const GLuint name = program.name();
    const GLint at = static_cast<GLint>(location.value);
    const GLenum type = uniformTypeAt(name, at);
    for (const UniformShape& shape : kUniformShapes) {
        if (shape.type != type) continue;
        // A single float goes out as a plain number and the rest as a Float32Array, so a vec3
        // gives 3 elements and a mat4 gives 16.
        if (shape.kind == UniformShape::Float) {
            GLfloat values[16] = {};
            gl.GetUniformfv(name, at, values);
            if (shape.count == 1) return checkedValue(se::Value(values[0]));
            return checkedValue(typedArrayOf(se::Object::TypedArrayType::FLOAT32, values, shape.count));
        }
        GLint values[4] = {};
        gl.GetUniformiv(name, at, values);
        // Booleans come through the integer getter, so they are turned into script booleans here,
        // before the integer forms below.
        if (shape.kind == UniformShape::Bool) {
            return checkedValue(shape.count == 1 ? se::Value(values[0] != 0) : booleansOf(values, shape.count));
        }
        if (shape.count == 1) return checkedValue(se::Value(values[0]));
        return checkedValue(typedArrayOf(se::Object::TypedArrayType::INT32, values, shape.count));
    }
    char message[96];
    // A type outside the table ends here, as does a location that matched no uniform, which prints
    // the type as -1. kFailureTold keeps the frame from setting an emulated error or printing a
    // second refusal, though it still reports the failed call.
    snprintf(message, sizeof message, "glGetUniformfv: Uniform Type (%d) not supported", static_cast<int>(type));
    WrapperSite{&kGLStyle, "JSB_gl", "", "", "GetUniformfv", &kGLSource, __LINE__}.reportErrorLine(message);
    return {kFailureTold, se::Value::Null};
}

se::Value getBufferParameter(GLenum target, GLint pname) {
    // Preset to -1 so that a query GL refuses answers null while a real 0 is still returned as a
    // number. getRenderbufferParameter follows the same rule.
    GLint value = -1;
    gl.GetBufferParameteriv(target, static_cast<GLenum>(pname), &value);
    return value < 0 ? se::Value::Null : se::Value(value);
}

se::Value getRenderbufferParameter(GLenum target, GLint pname) {
    GLint value = -1;
    gl.GetRenderbufferParameteriv(target, static_cast<GLenum>(pname), &value);
    return value < 0 ? se::Value::Null : se::Value(value);
}

bool isEnabled(GLenum cap) { return gl.IsEnabled(cap) != 0; }

namespace {

// Each kind joins a GL getter to a script form. Ints4 and Ints2 are read as floats and truncated,
// Mask4 gives an Array of four booleans, and Object turns a GL name into its script object.
enum class ParameterKind { Int, Uint, Float, Bool, Floats2, Floats4, Ints4, Ints2, Mask4, Text, Object };

struct ParameterRow {
    GLenum pname;
    ParameterKind kind;
    WebGLKind objectKind;
};

// Fills objectKind in rows that yield no object; parameterOf reads that field for
// ParameterKind::Object alone.
constexpr WebGLKind kNone = WebGLKind::Any;

// What getParameter reads for each pname and how the value reaches script.
constexpr ParameterRow kParameters[] = {
    {GL_CULL_FACE_MODE, ParameterKind::Int, kNone}, {GL_FRONT_FACE, ParameterKind::Int, kNone},
    {GL_DEPTH_FUNC, ParameterKind::Int, kNone}, {GL_STENCIL_CLEAR_VALUE, ParameterKind::Int, kNone},
    {GL_STENCIL_FUNC, ParameterKind::Int, kNone}, {GL_STENCIL_FAIL, ParameterKind::Int, kNone},
    {GL_STENCIL_PASS_DEPTH_FAIL, ParameterKind::Int, kNone}, {GL_STENCIL_PASS_DEPTH_PASS, ParameterKind::Int, kNone},
    {GL_STENCIL_REF, ParameterKind::Int, kNone}, {GL_UNPACK_ALIGNMENT, ParameterKind::Int, kNone},
    {GL_MAX_TEXTURE_SIZE, ParameterKind::Int, kNone}, {GL_STENCIL_BITS, ParameterKind::Int, kNone},
    {GL_BLEND_EQUATION_RGB, ParameterKind::Int, kNone}, {GL_BLEND_DST_RGB, ParameterKind::Int, kNone},
    {GL_BLEND_SRC_RGB, ParameterKind::Int, kNone}, {GL_BLEND_DST_ALPHA, ParameterKind::Int, kNone},
    {GL_BLEND_SRC_ALPHA, ParameterKind::Int, kNone}, {GL_GENERATE_MIPMAP_HINT, ParameterKind::Int, kNone},
    {GL_ACTIVE_TEXTURE, ParameterKind::Int, kNone}, {GL_MAX_RENDERBUFFER_SIZE, ParameterKind::Int, kNone},
    {GL_MAX_CUBE_MAP_TEXTURE_SIZE, ParameterKind::Int, kNone},
    {GL_NUM_COMPRESSED_TEXTURE_FORMATS, ParameterKind::Int, kNone},
    {GL_STENCIL_BACK_FUNC, ParameterKind::Int, kNone}, {GL_STENCIL_BACK_FAIL, ParameterKind::Int, kNone},
    {GL_STENCIL_BACK_PASS_DEPTH_FAIL, ParameterKind::Int, kNone},
    {GL_STENCIL_BACK_PASS_DEPTH_PASS, ParameterKind::Int, kNone},
    {GL_BLEND_EQUATION_ALPHA, ParameterKind::Int, kNone}, {GL_MAX_VERTEX_ATTRIBS, ParameterKind::Int, kNone},
    {GL_MAX_TEXTURE_IMAGE_UNITS, ParameterKind::Int, kNone},
    {GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, ParameterKind::Int, kNone},
    {GL_STENCIL_BACK_REF, ParameterKind::Int, kNone}, {GL_MAX_VERTEX_UNIFORM_VECTORS, ParameterKind::Int, kNone},
    {0x8DFC, ParameterKind::Int, kNone}, {GL_MAX_FRAGMENT_UNIFORM_VECTORS, ParameterKind::Int, kNone},
    {GL_STENCIL_VALUE_MASK, ParameterKind::Uint, kNone}, {GL_STENCIL_WRITEMASK, ParameterKind::Uint, kNone},
    {GL_STENCIL_BACK_VALUE_MASK, ParameterKind::Uint, kNone}, {GL_STENCIL_BACK_WRITEMASK, ParameterKind::Uint, kNone},
    {GL_LINE_WIDTH, ParameterKind::Float, kNone}, {GL_DEPTH_CLEAR_VALUE, ParameterKind::Float, kNone},
    {GL_POLYGON_OFFSET_UNITS, ParameterKind::Float, kNone}, {GL_POLYGON_OFFSET_FACTOR, ParameterKind::Float, kNone},
    {GL_SAMPLE_COVERAGE_VALUE, ParameterKind::Float, kNone},
    {GL_CULL_FACE, ParameterKind::Bool, kNone}, {GL_DEPTH_TEST, ParameterKind::Bool, kNone},
    {GL_DEPTH_WRITEMASK, ParameterKind::Bool, kNone}, {GL_STENCIL_TEST, ParameterKind::Bool, kNone},
    {GL_DITHER, ParameterKind::Bool, kNone}, {GL_BLEND, ParameterKind::Bool, kNone},
    {GL_SCISSOR_TEST, ParameterKind::Bool, kNone}, {GL_POLYGON_OFFSET_FILL, ParameterKind::Bool, kNone},
    {GL_SAMPLE_COVERAGE_INVERT, ParameterKind::Bool, kNone},
    {GL_DEPTH_RANGE, ParameterKind::Floats2, kNone}, {GL_ALIASED_POINT_SIZE_RANGE, ParameterKind::Floats2, kNone},
    {GL_ALIASED_LINE_WIDTH_RANGE, ParameterKind::Floats2, kNone},
    {GL_COLOR_CLEAR_VALUE, ParameterKind::Floats4, kNone}, {GL_BLEND_COLOR, ParameterKind::Floats4, kNone},
    {GL_VIEWPORT, ParameterKind::Ints4, kNone}, {GL_SCISSOR_BOX, ParameterKind::Ints4, kNone},
    {GL_MAX_VIEWPORT_DIMS, ParameterKind::Ints2, kNone}, {GL_COLOR_WRITEMASK, ParameterKind::Mask4, kNone},
    {GL_VENDOR, ParameterKind::Text, kNone}, {GL_RENDERER, ParameterKind::Text, kNone},
    {GL_VERSION, ParameterKind::Text, kNone}, {GL_SHADING_LANGUAGE_VERSION, ParameterKind::Text, kNone},
    {GL_TEXTURE_BINDING_2D, ParameterKind::Object, WebGLKind::Texture},
    {GL_TEXTURE_BINDING_CUBE_MAP, ParameterKind::Object, WebGLKind::Texture},
    {GL_ARRAY_BUFFER_BINDING, ParameterKind::Object, WebGLKind::Buffer},
    {GL_ELEMENT_ARRAY_BUFFER_BINDING, ParameterKind::Object, WebGLKind::Buffer},
    {GL_FRAMEBUFFER_BINDING, ParameterKind::Object, WebGLKind::Framebuffer},
    {GL_RENDERBUFFER_BINDING, ParameterKind::Object, WebGLKind::Renderbuffer},
    {GL_CURRENT_PROGRAM, ParameterKind::Object, WebGLKind::Program},
};

// Truncation is toward zero, so 640.9 would become 640. The count must not exceed 4, the size of
// both buffers.
se::Value floatsTruncated(GLenum pname, size_t count) {
    GLfloat values[4] = {};
    gl.GetFloatv(pname, values);
    GLint truncated[4] = {};
    for (size_t i = 0; i < count; ++i) truncated[i] = static_cast<GLint>(values[i]);
    return typedArrayOf(se::Object::TypedArrayType::INT32, truncated, count);
}

se::Value parameterOf(const ParameterRow& row) {
    // GL writes as many values as the pname has, up to four for a colour, a box or a mask. A new
    // row whose pname yields more would overrun these arrays.
    GLint ints[4] = {};
    GLfloat floats[4] = {};
    switch (row.kind) {
        case ParameterKind::Int:
            gl.GetIntegerv(row.pname, ints);
            return se::Value(ints[0]);
        case ParameterKind::Uint:
            gl.GetIntegerv(row.pname, ints);
            // Passed on as a double so that the top bit is not read as a sign: a full 32-bit mask
            // arrives as -1 in the GLint and reaches script as 4294967295.
            return se::Value(static_cast<double>(static_cast<uint32_t>(ints[0])));
        case ParameterKind::Float:
            gl.GetFloatv(row.pname, floats);
            return se::Value(floats[0]);
        case ParameterKind::Bool: {
            GLboolean value = GL_FALSE;
            gl.GetBooleanv(row.pname, &value);
            return se::Value(value != GL_FALSE);
        }
        case ParameterKind::Floats2:
        case ParameterKind::Floats4:
            gl.GetFloatv(row.pname, floats);
            return typedArrayOf(se::Object::TypedArrayType::FLOAT32, floats, row.kind == ParameterKind::Floats2 ? 2 : 4);
        case ParameterKind::Ints4:
            return floatsTruncated(row.pname, 4);
        case ParameterKind::Ints2:
            return floatsTruncated(row.pname, 2);
        case ParameterKind::Mask4:
            gl.GetIntegerv(row.pname, ints);
            return booleansOf(ints, 4);
        case ParameterKind::Text: {
            const GLubyte* text = gl.GetString(row.pname);
            return se::Value(text != nullptr ? reinterpret_cast<const char*>(text) : "");
        }
        case ParameterKind::Object:
            gl.GetIntegerv(row.pname, ints);
            return objectOfName(row.objectKind, ints[0]);
    }
    return se::Value::Null;
}

// The table is searched first; the switch answers names without asking GL. The flip and
// premultiply flags come from the state cache, and colorspace conversion is a constant false. An
// unknown pname prints a line and answers null, leaving pendingGLError alone.
se::Value parameterOf(GLenum pname) {
    for (const ParameterRow& row : kParameters) {
        if (row.pname == pname) return parameterOf(row);
    }
    switch (pname) {
        case glStateCache::kUnpackFlipYWebGL:
            return se::Value(glStateCache::isUnpackFlipY());
        case glStateCache::kUnpackPremultiplyAlphaWebGL:
            return se::Value(glStateCache::isUnpackPremultiplyAlpha());
        case glStateCache::kUnpackColorspaceConversionWebGL:
            return se::Value(false);
        case GL_COMPRESSED_TEXTURE_FORMATS:
            return typedArrayOf<float>(se::Object::TypedArrayType::FLOAT32, nullptr, 0);
        default:
            printf("glGetIntegerv: pname: 0x%x\n", pname);
            fflush(stdout);
            return se::Value::Null;
    }
}

WrapperSite siteOf(const char* glName, int line) { return {&kGLStyle, "JSB_gl", "", "", glName, &kGLSource, line}; }

// An empty argument list is the one count refused here; arguments after the first are ignored. The
// first goes through toInt32 without a conversion check, and a value that parameterOf does not
// know ends in its null.
struct GetParameterBody {
    static void* nativeThis(const se::CallReceiver&) { return nullptr; }
    static void call(se::State& s) {
        const WrapperSite site = siteOf("GetParameter", __LINE__);
        const se::ValueArray& args = s.args();
        if (args.empty()) {
            char message[96];
            snprintf(message, sizeof message, "Wrong argument count passed to gl.getParameter, expected: %d, get: %d", 1,
                     0);
            site.reportErrorLine(message);
            site.reportInvokeFailure();
            return;
        }
        s.rval() = parameterOf(static_cast<GLenum>(args[0].toInt32()));
    }
};

struct PrecisionRow {
    GLenum precision;
    int32_t rangeMin, rangeMax, bits;
};
// Fixed answers: GL is not asked, and vertex and fragment shaders get the same numbers.
// GL_HIGH_FLOAT gives rangeMin 127, rangeMax 127 and precision 23.
constexpr PrecisionRow kPrecisions[] = {
    {GL_LOW_FLOAT, 127, 127, 23}, {GL_MEDIUM_FLOAT, 127, 127, 23}, {GL_HIGH_FLOAT, 127, 127, 23},
    {GL_LOW_INT, 31, 30, 0},      {GL_MEDIUM_INT, 31, 30, 0},      {GL_HIGH_INT, 31, 30, 0},
};

// call reports the failed call on top of the message run has already given, so a false return from
// run must have told its own reason first. Arguments beyond the second are accepted and not read.
struct GetShaderPrecisionFormatBody {
    static void* nativeThis(const se::CallReceiver&) { return nullptr; }
    static void call(se::State& s) {
        if (!run(s)) siteOf("GetShaderPrecisionFormat", __LINE__).reportInvokeFailure();
    }
    static bool run(se::State& s) {
        const WrapperSite site = siteOf("GetShaderPrecisionFormat", __LINE__);
        const se::ValueArray& args = s.args();
        if (args.size() < 2) {
            site.reportWrongCountExpecting(args.size(), ">=2");
            return false;
        }
        uint32_t shaderType = 0;
        uint32_t precisionType = 0;
        if (!seval_to_uint32(args[0], &shaderType)) return told(site, "Convert shadertype failed!");
        if (!seval_to_uint32(args[1], &precisionType)) return told(site, "Convert precisiontype failed!");
        char message[64];
        if (shaderType != GL_FRAGMENT_SHADER && shaderType != GL_VERTEX_SHADER) {
            snprintf(message, sizeof message, "Unsupported shadertype: %u", shaderType);
            site.reportErrorLine(message);
            return false;
        }
        for (const PrecisionRow& row : kPrecisions) {
            if (row.precision != precisionType) continue;
            se::Object* format = se::Object::createPlainObject();
            format->setProperty("rangeMin", se::Value(row.rangeMin));
            format->setProperty("rangeMax", se::Value(row.rangeMax));
            format->setProperty("precision", se::Value(row.bits));
            s.rval().setObject(format);
            format->decRef();
            return true;
        }
        snprintf(message, sizeof message, "Unsupported precisiontype: %u", precisionType);
        site.reportErrorLine(message);
        return false;
    }
    static bool told(const WrapperSite& site, const char* text) {
        site.reportRefusal(text);
        return false;
    }
};

// Takes exactly two arguments and follows the same split as above: run gives the reason, call adds
// the report of the failed call.
struct GetTexParameterBody {
    static void* nativeThis(const se::CallReceiver&) { return nullptr; }
    static void call(se::State& s) {
        if (!run(s)) siteOf("GetTexParameterfv", __LINE__).reportInvokeFailure();
    }
    static bool run(se::State& s) {
        const WrapperSite site = siteOf("GetTexParameterfv", __LINE__);
        const se::ValueArray& args = s.args();
        if (args.size() != 2) {
            site.reportRefusal("JSB_glGetTexParameterfv: Invalid number of arguments");
            return false;
        }
        uint32_t target = 0;
        uint32_t pname = 0;
        // The second argument is converted even when the first has failed, and either failure
        // gives the same single message.
        const bool converted = seval_to_uint32(args[0], &target);
        if (!(seval_to_uint32(args[1], &pname) && converted)) {
            site.reportRefusal("JSB_glGetTexParameterfv: Error processing arguments");
            return false;
        }
        // GL_TEXTURE_MAG_FILTER to GL_TEXTURE_WRAP_T spans four consecutive names, the two filters
        // and the two wrap modes. Anything else is refused before GL sees it, with pendingGLError
        // set by hand as the frame's refuseWith does.
        if ((target != GL_TEXTURE_2D && target != GL_TEXTURE_CUBE_MAP) || pname < GL_TEXTURE_MAG_FILTER ||
            pname > GL_TEXTURE_WRAP_T) {
            pendingGLError = GL_INVALID_ENUM;
            site.reportRefusal("");
            return false;
        }
        GLfloat value = 0;
        gl.GetTexParameterfv(target, pname, &value);
        // The answer is an enum carried as a float: GL_LINEAR reaches script as 9729.
        s.rval().setFloat(value);
        return true;
    }
};

}  // namespace

void defineTexParameterQuery(se::Object* target) {
    target->defineFunction("getTexParameter", &se::callbacks::function<GetTexParameterBody>);
}

// These callbacks go straight to defineFunction rather than through defineGLFunctions, so that
// function does not pass them to rememberTable.
void defineParameterQueries(se::Object* target) {
    target->defineFunction("getParameter", &se::callbacks::function<GetParameterBody>);
    target->defineFunction("getShaderPrecisionFormat", &se::callbacks::function<GetShaderPrecisionFormatBody>);
}

}  // namespace webgl
}  // namespace bindings
}  // namespace kite
