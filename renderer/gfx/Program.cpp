/*
 * Compiles two GLSL sources, links them and reads the result into lists of attributes and
 * uniforms. init only stores the sources; link does the GL work and queries the active variables
 * once linking has succeeded. Each listed uniform carries a setter chosen by its GL type, through
 * which setUniform later sends values. A failed compile or link is logged, its GL objects are
 * deleted and the program stays unlinked, so link can run again.
 */
#include "renderer/gfx/Program.h"

#include "renderer/gfx/GLDispatch.h"
#include "renderer/gfx/NameHash.h"
#include "renderer/gfx/RendererLog.h"

#include <algorithm>
#include <vector>

namespace kite {
namespace renderer {

namespace {

// Counts up from 0 with each init, whether or not the program ever links.
uint32_t nextProgramId = 0;

// Returns the shader name, or 0 after logging the source and the compiler's log.
GLuint compileShader(GLenum type, const std::string& source) {
    const GLuint shader = gl.CreateShader(type);
    const GLchar* text = source.c_str();
    // The null length array tells GL that the source ends at its null terminator.
    gl.ShaderSource(shader, 1, &text, nullptr);
    gl.CompileShader(shader);
    GLint status = GL_FALSE;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE) return shader;

    // The source is read back from GL, so the log shows what the driver received. The extra zeroed
    // byte keeps the buffer a valid string even when the length is 0.
    GLint sourceLength = 0;
    gl.GetShaderiv(shader, GL_SHADER_SOURCE_LENGTH, &sourceLength);
    std::vector<GLchar> readBack(static_cast<size_t>(std::max(sourceLength, 0)) + 1, '\0');
    gl.GetShaderSource(shader, static_cast<GLsizei>(readBack.size()), nullptr, readBack.data());
    rendererLog('E', 86, "ERROR: Failed to compile shader:\n%s", readBack.data());

    GLint logLength = 0;
    gl.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
    std::vector<GLchar> log(static_cast<size_t>(std::max(logLength, 0)) + 1, '\0');
    if (logLength >= 1) gl.GetShaderInfoLog(shader, logLength, nullptr, log.data());
    rendererLog('E', 89, "%s", log.data());
    gl.DeleteShader(shader);
    return 0;
}

std::string programInfoLog(GLuint program) {
    GLint logLength = 0;
    gl.GetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
    std::vector<GLchar> log(static_cast<size_t>(std::max(logLength, 0)) + 1, '\0');
    if (logLength >= 1) gl.GetProgramInfoLog(program, logLength, nullptr, log.data());
    return log.data();
}

// Also returns 0 when GL reports no name length, so the loops that read names never run with a
// maximum length of 0.
GLint activeCount(GLuint program, GLenum countName, GLenum maxLengthName, GLint* maxLength) {
    GLint count = 0;
    *maxLength = 0;
    gl.GetProgramiv(program, countName, &count);
    if (count > 0) gl.GetProgramiv(program, maxLengthName, maxLength);
    return *maxLength > 0 ? count : 0;
}

}  // namespace

// Two limits apply in turn. For an array of size 4 with 16-byte elements, a claim of 10 values
// backed by 32 bytes is cut to 4 by the size and then to 2 by the data.
void Program::Uniform::setUniform(const void* data, uint32_t byteSize, uint8_t elementType,
                                  int32_t valueCount) const {
    // An elementBytes of 0 has to stop here, as it is the divisor below.
    if (setter.setter == nullptr || data == nullptr || setter.elementBytes == 0) return;
    int32_t count = valueCount;
    if (size == -1) {
        count = 1;
    } else if (size > 0 && size < valueCount) {
        count = size;
    }
    // Never let GL read past the stored bytes, whatever count the caller claimed.
    const int32_t available = static_cast<int32_t>(byteSize / setter.elementBytes);
    count = std::min(count, available);
    // Data shorter than one whole element gives a count of 0, and nothing is sent.
    if (count <= 0) return;
    setter.setter(location, count, data, elementType);
}

Program::~Program() {
    // GL ignores the name 0, so no test is needed.
    gl.DeleteProgram(_glID);
}

bool Program::init(DeviceGraphics* device, const char* vertSource, const char* fragSource) {
    _device = device;
    _vertSource = vertSource ? vertSource : "";
    _fragSource = fragSource ? fragSource : "";
    _id = nextProgramId++;
    _linked = false;
    return true;
}

void Program::link() {
    if (_linked) return;
    const GLuint vertexShader = compileShader(GL_VERTEX_SHADER, _vertSource);
    if (vertexShader == 0) return;
    const GLuint fragmentShader = compileShader(GL_FRAGMENT_SHADER, _fragSource);
    if (fragmentShader == 0) {
        gl.DeleteShader(vertexShader);
        return;
    }
    const GLuint program = gl.CreateProgram();
    gl.AttachShader(program, vertexShader);
    gl.AttachShader(program, fragmentShader);
    gl.LinkProgram(program);
    GLint status = GL_TRUE;
    gl.GetProgramiv(program, GL_LINK_STATUS, &status);
    // Both shaders are still attached, so GL only marks them for deletion and frees them once the
    // program is gone.
    gl.DeleteShader(vertexShader);
    gl.DeleteShader(fragmentShader);
    if (status != GL_TRUE) {
        rendererLog('E', 293, "ERROR: Failed to link program: %u", program);
        rendererLog('E', 295, "%s", programInfoLog(program).c_str());
        gl.DeleteProgram(program);
        return;
    }
    // Set only after a successful link, and before the two readers, which query GL through _glID.
    _glID = program;
    readAttributes();
    readUniforms();
    _linked = true;
}

void Program::readAttributes() {
    GLint maxLength = 0;
    const GLint count = activeCount(_glID, GL_ACTIVE_ATTRIBUTES, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &maxLength);
    std::vector<GLchar> name(static_cast<size_t>(maxLength) + 1);
    for (GLint index = 0; index < count; ++index) {
        Attribute attribute;
        GLenum type = 0;
        gl.GetActiveAttrib(_glID, static_cast<GLuint>(index), maxLength, nullptr, &attribute.size, &type, name.data());
        // maxLength counts the terminator and the buffer is one byte longer, so this index is in
        // range and the name is terminated whatever GL wrote.
        name[static_cast<size_t>(maxLength)] = '\0';
        attribute.name = name.data();
        attribute.type = type;
        attribute.hashName = hashName(attribute.name);
        // GL gives -1 for built-in inputs such as gl_VertexID, which have no location.
        attribute.location = gl.GetAttribLocation(_glID, name.data());
        _attributes.push_back(attribute);
    }
}

void Program::readUniforms() {
    GLint maxLength = 0;
    const GLint count = activeCount(_glID, GL_ACTIVE_UNIFORMS, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    std::vector<GLchar> name(static_cast<size_t>(maxLength) + 1);
    for (GLint index = 0; index < count; ++index) {
        Uniform uniform;
        GLenum type = 0;
        gl.GetActiveUniform(_glID, static_cast<GLuint>(index), maxLength, nullptr, &uniform.size, &type, name.data());
        name[static_cast<size_t>(maxLength)] = '\0';
        std::string fullName = name.data();
        const size_t bracket = fullName.rfind('[');
        // The shortest array name, as in a[0], takes 4 characters, so a smaller maximum rules
        // arrays out. GL reports weights[0] for an array, which is stored and hashed as weights.
        const bool isArray = maxLength >= 4 && bracket != std::string::npos;
        uniform.name = isArray ? fullName.substr(0, bracket) : fullName;
        uniform.type = type;
        uniform.hashName = hashName(uniform.name);
        // The bare name of an array yields the location of its first element, where setUniform
        // starts writing.
        uniform.location = gl.GetUniformLocation(_glID, uniform.name.c_str());
        // glGetError also returns errors recorded by earlier calls, so GL code that runs before a
        // link must not leave one pending.
        const GLenum error = gl.GetError();
        if (error != GL_NO_ERROR) {
            rendererLog('E', 371, "error: 0x%x  uniformName: %s", error, uniform.name.c_str());
        }
        // The -1 makes setUniform send exactly one value, whatever count it is given.
        if (!isArray) uniform.size = -1;
        uniform.setter = findUniformSetter(type, isArray);
        // A uniform without a setter is left out of _uniforms, so getUniforms lists only those
        // that can be sent.
        if (uniform.setter.setter == nullptr) {
            rendererLog('W', 380, "Unsupported uniform type 0x%x: %s, it can not be set", type, uniform.name.c_str());
            continue;
        }
        _uniforms.push_back(uniform);
    }
}

}  // namespace renderer
}  // namespace kite
