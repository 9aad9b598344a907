#include "bindings/gl/manual/CommandStream.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

#include "bindings/core/BindingStyle.h"
#include "bindings/core/ScriptConversions.h"
#include "bindings/core/WrapperSite.h"
#include "bindings/gl/manual/GLConversions.h"
#include "bindings/gl/manual/GLFrame.h"
#include "bindings/gl/manual/RenderStateFunctions.h"
#include "bindings/gl/manual/VertexFunctions.h"
#include "bindings/gl/manual/WebGLObject.h"
#include "renderer/gfx/GLDispatch.h"
#include "renderer/gfx/GLStateCache.h"
#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/RowCallbacks.h"
#include "scripting/jswrapper/State.h"

namespace kite {
namespace bindings {
namespace webgl {

namespace {

using renderer::GLDispatch;

// The elements are read by copy: a typed array over any bytes may place them anywhere.
float elementAt(const float* at) {
    float value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Truncated toward zero, NaN as 0 and values outside T as its nearest end. The bounds are
// powers of two, exact in float, so the common case is one comparison pair and a cast.
template <typename T>
T truncatedTo(float value) {
    constexpr float lowest = float(std::numeric_limits<T>::min());
    constexpr float beyond = float(uint64_t(1) << std::numeric_limits<T>::digits);
    if (value >= lowest && value < beyond) return static_cast<T>(value);
    if (std::isnan(value)) return 0;
    return value < lowest ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
}

// The argument kinds of a record element.
struct U {  // unsigned 32 bits; negative and NaN give 0
    using Type = GLuint;
    static GLuint read(const float* at) { return truncatedTo<uint32_t>(elementAt(at)); }
};
struct S {  // signed 32 bits
    using Type = GLint;
    static GLint read(const float* at) { return truncatedTo<int32_t>(elementAt(at)); }
};
struct L {  // a signed 64-bit byte offset
    using Type = int64_t;
    static int64_t read(const float* at) { return truncatedTo<int64_t>(elementAt(at)); }
};
struct F {
    using Type = GLfloat;
    static GLfloat read(const float* at) { return elementAt(at); }
};
struct B {  // any value other than 0 is true
    using Type = GLboolean;
    static GLboolean read(const float* at) { return S::read(at) != 0 ? GL_TRUE : GL_FALSE; }
};

// A record's run: the record from its opcode, the elements left from there; sets the
// record's length and answers GL_NO_ERROR or the code that stops the stream.
using RecordRun = GLenum (*)(const float* record, size_t left, size_t* length);

template <typename Call, typename... K>
struct Fixed {
    static constexpr size_t length = 1 + sizeof...(K);

    static GLenum run(const float* record, size_t left, size_t* used) {
        if (left < length) return GL_INVALID_VALUE;
        *used = length;
        return invoke(record + 1, std::index_sequence_for<K...>());
    }

    template <size_t... I>
    static GLenum invoke(const float* args, std::index_sequence<I...>) {
        using Result = decltype(Call::call(K::read(args + I)...));
        if constexpr (std::is_void<Result>::value) {
            Call::call(K::read(args + I)...);
            return GL_NO_ERROR;
        } else {
            return Call::call(K::read(args + I)...);
        }
    }
};

// A call straight into the dispatch table.
template <auto Member>
struct GL {
    template <typename... A>
    static void call(A... args) {
        (renderer::gl.*Member)(args...);
    }
};

// A call of a function of ours (the state cache, or a record with checks).
template <auto Fn>
struct Own {
    template <typename... A>
    static auto call(A... args) {
        return Fn(args...);
    }
};

// The count n of a variable-length record, which must cover at least one whole vector
// (or what GL reads), and the record it sizes must lie inside the stream.
bool countFits(const float* at, int64_t minimum, size_t head, size_t left, size_t* used, GLsizei* n) {
    const int32_t count = S::read(at);
    if (count < minimum) return false;
    if (uint64_t(count) + head > left) return false;
    *n = count;
    *used = size_t(count) + head;
    return true;
}

// uniformNfv: s location, s n, n floats, passed in place; GL count n / N.
template <auto Member, int N>
struct UniformFloats {
    static GLenum run(const float* record, size_t left, size_t* used) {
        GLsizei n = 0;
        if (left < 3 || !countFits(record + 2, N, 3, left, used, &n)) return GL_INVALID_VALUE;
        (renderer::gl.*Member)(S::read(record + 1), n / N, record + 3);
        return GL_NO_ERROR;
    }
};

// uniformNiv: the same with the values converted to integers first.
template <auto Member, int N>
struct UniformInts {
    static GLenum run(const float* record, size_t left, size_t* used) {
        GLsizei n = 0;
        if (left < 3 || !countFits(record + 2, N, 3, left, used, &n)) return GL_INVALID_VALUE;
        std::vector<GLint> values(static_cast<size_t>(n));
        for (GLsizei i = 0; i < n; ++i) values[size_t(i)] = S::read(record + 3 + i);
        (renderer::gl.*Member)(S::read(record + 1), n / N, values.data());
        return GL_NO_ERROR;
    }
};

// uniformMatrixNfv: s location, b transpose, s n, n floats; GL count n / (N x N).
template <auto Member, int N>
struct UniformMatrices {
    static GLenum run(const float* record, size_t left, size_t* used) {
        GLsizei n = 0;
        if (left < 4 || !countFits(record + 3, N * N, 4, left, used, &n)) return GL_INVALID_VALUE;
        (renderer::gl.*Member)(S::read(record + 1), n / (N * N), B::read(record + 2), record + 4);
        return GL_NO_ERROR;
    }
};

// vertexAttribNfv: s index, s n, n floats of which GL reads N.
template <auto Member, int N>
struct AttribVector {
    static GLenum run(const float* record, size_t left, size_t* used) {
        GLsizei n = 0;
        if (left < 3 || !countFits(record + 2, N, 3, left, used, &n)) return GL_INVALID_VALUE;
        (renderer::gl.*Member)(GLuint(S::read(record + 1)), record + 3);
        return GL_NO_ERROR;
    }
};

// The records that do more than one GL call, or call the state cache.
namespace records {

GLenum bindFramebuffer(GLenum target, GLuint framebuffer) {
    if (target != GL_FRAMEBUFFER) return GL_INVALID_ENUM;
    glStateCache::bindFramebuffer(GL_FRAMEBUFFER, framebuffer != 0 ? framebuffer : defaultFramebuffer);
    return GL_NO_ERROR;
}

// The delete records keep the registries consistent: a deleted name's wrapper carries
// the deleted name from then on. A shader's script object stays held by the shader map.
template <WebGLKind Kind, void (*Delete)(GLuint)>
void deleteAndForget(GLuint name) {
    Delete(name);
    eraseFromRegistry(registryOf(Kind), name);
}

void deleteBuffer(GLuint name) { glStateCache::deleteBuffers(1, &name); }
void deleteFramebuffer(GLuint name) { renderer::gl.DeleteFramebuffers(1, &name); }
void deleteProgram(GLuint name) { renderer::gl.DeleteProgram(name); }
void deleteRenderbuffer(GLuint name) { renderer::gl.DeleteRenderbuffers(1, &name); }
void deleteShader(GLuint name) { renderer::gl.DeleteShader(name); }
void deleteTexture(GLuint name) { glStateCache::deleteTextures(1, &name); }

// The draws and pointers are checked as their own `gl` functions check them: a record
// is as much outside input as a direct call.

GLenum drawArrays(GLenum mode, GLint first, GLint count) {
    const GLenum error = drawArraysError(first, count, drawCheckState());
    if (error == GL_NO_ERROR) renderer::gl.DrawArrays(mode, first, count);
    return error;
}

GLenum drawElements(GLenum mode, GLint count, GLenum type, int64_t offset) {
    const GLenum error = drawElementsError(count, type, offset, drawCheckState());
    if (error == GL_NO_ERROR) {
        renderer::gl.DrawElements(mode, count, type, reinterpret_cast<const void*>(static_cast<intptr_t>(offset)));
    }
    return error;
}

GLenum vertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLint stride,
                           int64_t offset) {
    if (offset > INT32_MAX) return GL_INVALID_VALUE;
    return webgl::vertexAttribPointer(index, size, type, normalized, stride, static_cast<GLint>(offset)).error;
}

void framebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbufferTarget, GLuint renderbuffer) {
    if (attachment == GL_DEPTH_STENCIL_ATTACHMENT) {
        renderer::gl.FramebufferRenderbuffer(target, GL_DEPTH_ATTACHMENT, renderbufferTarget, renderbuffer);
        renderer::gl.FramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, renderbufferTarget, renderbuffer);
        return;
    }
    renderer::gl.FramebufferRenderbuffer(target, attachment, renderbufferTarget, renderbuffer);
}

constexpr GLenum kDepthStencilWebGL = 0x84F9;
constexpr GLenum kDepth24Stencil8 = 0x88F0;

void renderbufferStorage(GLenum target, GLenum internalFormat, GLsizei width, GLsizei height) {
    if (internalFormat == kDepthStencilWebGL) internalFormat = kDepth24Stencil8;
    renderer::gl.RenderbufferStorage(target, internalFormat, width, height);
}

void activeTexture(GLenum unit) { glStateCache::activeTexture(unit); }
void useProgram(GLuint program) { glStateCache::useProgram(program); }
void bindBuffer(GLenum target, GLuint name) { glStateCache::bindBuffer(target, name); }
void bindTexture(GLenum target, GLuint name) { glStateCache::bindTexture(target, name); }
GLenum disableAttribute(GLuint index) { return webgl::disableVertexAttribArray(index).error; }
GLenum enableAttribute(GLuint index) { return webgl::enableVertexAttribArray(index).error; }
void pixelStorei(GLenum pname, GLint value) { glStateCache::pixelStorei(pname, value); }
void scissor(GLint x, GLint y, GLsizei width, GLsizei height) { glStateCache::scissor(x, y, width, height); }
void viewport(GLint x, GLint y, GLsizei width, GLsizei height) { glStateCache::viewport(x, y, width, height); }

}  // namespace records

// A record after which the kept draw state may be out of date.
template <typename Record>
struct Forgetting {
    static GLenum run(const float* record, size_t left, size_t* used) {
        drawCheckState().forget();
        return Record::run(record, left, used);
    }
};

template <uint32_t Opcode, typename Record>
struct Entry {
    static constexpr uint32_t opcode = Opcode;
    using Type = Record;
};

// Every record of the stream: opcode, call and argument kinds (the length follows).
using Records = std::tuple<
    Entry<0, Fixed<Own<&records::activeTexture>, U>>,
    Entry<1, Fixed<GL<&GLDispatch::AttachShader>, U, U>>,
    Entry<3, Forgetting<Fixed<Own<&records::bindBuffer>, U, U>>>,
    Entry<4, Fixed<Own<&records::bindFramebuffer>, U, U>>,
    Entry<5, Fixed<GL<&GLDispatch::BindRenderbuffer>, U, U>>,
    Entry<6, Fixed<Own<&records::bindTexture>, U, U>>,
    Entry<7, Fixed<Own<&glStateCache::blendColor>, F, F, F, F>>,
    Entry<8, Fixed<Own<&glStateCache::blendEquation>, U>>,
    Entry<9, Fixed<Own<&glStateCache::blendEquationSeparate>, U, U>>,
    Entry<10, Fixed<Own<&glStateCache::blendFunc>, U, U>>,
    Entry<11, Fixed<Own<&glStateCache::blendFuncSeparate>, U, U, U, U>>,
    Entry<14, Fixed<GL<&GLDispatch::Clear>, U>>,
    Entry<15, Fixed<GL<&GLDispatch::ClearColor>, F, F, F, F>>,
    Entry<16, Fixed<GL<&GLDispatch::ClearDepthf>, F>>,
    Entry<17, Fixed<GL<&GLDispatch::ClearStencil>, S>>,
    Entry<18, Fixed<GL<&GLDispatch::ColorMask>, B, B, B, B>>,
    Entry<20, Fixed<GL<&GLDispatch::CompileShader>, U>>,
    Entry<23, Fixed<GL<&GLDispatch::CopyTexImage2D>, U, S, U, S, S, S, S, S>>,
    Entry<24, Fixed<GL<&GLDispatch::CopyTexSubImage2D>, U, S, S, S, S, S, S, S>>,
    Entry<25, Fixed<Own<&glStateCache::cullFace>, U>>,
    Entry<26, Forgetting<Fixed<Own<&records::deleteAndForget<WebGLKind::Buffer, &records::deleteBuffer>>, U>>>,
    Entry<27, Fixed<Own<&records::deleteAndForget<WebGLKind::Framebuffer, &records::deleteFramebuffer>>, U>>,
    Entry<28, Forgetting<Fixed<Own<&records::deleteAndForget<WebGLKind::Program, &records::deleteProgram>>, U>>>,
    Entry<29, Fixed<Own<&records::deleteAndForget<WebGLKind::Renderbuffer, &records::deleteRenderbuffer>>, U>>,
    Entry<30, Fixed<Own<&records::deleteAndForget<WebGLKind::Shader, &records::deleteShader>>, U>>,
    Entry<31, Fixed<Own<&records::deleteAndForget<WebGLKind::Texture, &records::deleteTexture>>, U>>,
    Entry<32, Fixed<Own<&glStateCache::depthFunc>, U>>,
    Entry<33, Fixed<Own<&glStateCache::depthMask>, B>>,
    Entry<34, Fixed<GL<&GLDispatch::DepthRangef>, F, F>>,
    Entry<35, Fixed<GL<&GLDispatch::DetachShader>, U, U>>,
    Entry<36, Fixed<Own<&glStateCache::disable>, U>>,
    Entry<37, Forgetting<Fixed<Own<&records::disableAttribute>, U>>>,
    Entry<38, Fixed<Own<&records::drawArrays>, U, S, S>>,
    Entry<39, Fixed<Own<&records::drawElements>, U, S, U, L>>,
    Entry<40, Fixed<Own<&glStateCache::enable>, U>>,
    Entry<41, Forgetting<Fixed<Own<&records::enableAttribute>, U>>>,
    Entry<42, Fixed<GL<&GLDispatch::Finish>>>,
    Entry<43, Fixed<GL<&GLDispatch::Flush>>>,
    Entry<44, Fixed<Own<&records::framebufferRenderbuffer>, U, U, U, U>>,
    Entry<45, Fixed<GL<&GLDispatch::FramebufferTexture2D>, U, U, U, U, S>>,
    Entry<46, Fixed<GL<&GLDispatch::FrontFace>, U>>,
    Entry<47, Fixed<GL<&GLDispatch::GenerateMipmap>, U>>,
    Entry<48, Fixed<GL<&GLDispatch::Hint>, U, U>>,
    Entry<49, Fixed<GL<&GLDispatch::LineWidth>, F>>,
    Entry<50, Forgetting<Fixed<GL<&GLDispatch::LinkProgram>, U>>>,
    Entry<51, Fixed<Own<&records::pixelStorei>, U, S>>,
    Entry<52, Fixed<GL<&GLDispatch::PolygonOffset>, F, F>>,
    Entry<53, Fixed<Own<&records::renderbufferStorage>, U, U, S, S>>,
    Entry<54, Fixed<GL<&GLDispatch::SampleCoverage>, F, B>>,
    Entry<55, Fixed<Own<&records::scissor>, S, S, S, S>>,
    Entry<57, Fixed<Own<&glStateCache::stencilFunc>, U, S, U>>,
    Entry<58, Fixed<Own<&glStateCache::stencilFuncSeparate>, U, U, S, U>>,
    Entry<59, Fixed<Own<&glStateCache::stencilMask>, U>>,
    Entry<60, Fixed<Own<&glStateCache::stencilMaskSeparate>, U, U>>,
    Entry<61, Fixed<Own<&glStateCache::stencilOp>, U, U, U>>,
    Entry<62, Fixed<Own<&glStateCache::stencilOpSeparate>, U, U, U, U>>,
    Entry<64, Fixed<GL<&GLDispatch::TexParameterf>, U, U, F>>,
    Entry<65, Fixed<GL<&GLDispatch::TexParameteri>, U, U, S>>,
    Entry<67, Fixed<GL<&GLDispatch::Uniform1f>, S, F>>,
    Entry<68, UniformFloats<&GLDispatch::Uniform1fv, 1>>,
    Entry<69, Fixed<GL<&GLDispatch::Uniform1i>, S, S>>,
    Entry<70, UniformInts<&GLDispatch::Uniform1iv, 1>>,
    Entry<71, Fixed<GL<&GLDispatch::Uniform2f>, S, F, F>>,
    Entry<72, UniformFloats<&GLDispatch::Uniform2fv, 2>>,
    Entry<73, Fixed<GL<&GLDispatch::Uniform2i>, S, S, S>>,
    Entry<74, UniformInts<&GLDispatch::Uniform2iv, 2>>,
    Entry<75, Fixed<GL<&GLDispatch::Uniform3f>, S, F, F, F>>,
    Entry<76, UniformFloats<&GLDispatch::Uniform3fv, 3>>,
    Entry<77, Fixed<GL<&GLDispatch::Uniform3i>, S, S, S, S>>,
    Entry<78, UniformInts<&GLDispatch::Uniform3iv, 3>>,
    Entry<79, Fixed<GL<&GLDispatch::Uniform4f>, S, F, F, F, F>>,
    Entry<80, UniformFloats<&GLDispatch::Uniform4fv, 4>>,
    Entry<81, Fixed<GL<&GLDispatch::Uniform4i>, S, S, S, S, S>>,
    Entry<82, UniformInts<&GLDispatch::Uniform4iv, 4>>,
    Entry<83, UniformMatrices<&GLDispatch::UniformMatrix2fv, 2>>,
    Entry<84, UniformMatrices<&GLDispatch::UniformMatrix3fv, 3>>,
    Entry<85, UniformMatrices<&GLDispatch::UniformMatrix4fv, 4>>,
    Entry<86, Forgetting<Fixed<Own<&records::useProgram>, U>>>,
    Entry<87, Fixed<GL<&GLDispatch::ValidateProgram>, U>>,
    Entry<88, Fixed<GL<&GLDispatch::VertexAttrib1f>, U, F>>,
    Entry<89, Fixed<GL<&GLDispatch::VertexAttrib2f>, U, F, F>>,
    Entry<90, Fixed<GL<&GLDispatch::VertexAttrib3f>, U, F, F, F>>,
    Entry<91, Fixed<GL<&GLDispatch::VertexAttrib4f>, U, F, F, F, F>>,
    Entry<92, AttribVector<&GLDispatch::VertexAttrib1fv, 1>>,
    Entry<93, AttribVector<&GLDispatch::VertexAttrib2fv, 2>>,
    Entry<94, AttribVector<&GLDispatch::VertexAttrib3fv, 3>>,
    Entry<95, AttribVector<&GLDispatch::VertexAttrib4fv, 4>>,
    Entry<96, Forgetting<Fixed<Own<&records::vertexAttribPointer>, U, S, U, B, S, L>>>,
    Entry<97, Fixed<Own<&records::viewport>, S, S, S, S>>>;

constexpr size_t kOpcodeCount = 98;
static_assert(std::tuple_size<Records>::value == 89, "every record of the stream");

template <size_t... I>
constexpr std::array<RecordRun, kOpcodeCount> dispatchOf(std::index_sequence<I...>) {
    std::array<RecordRun, kOpcodeCount> runs{};
    ((runs[std::tuple_element_t<I, Records>::opcode] = &std::tuple_element_t<I, Records>::Type::run), ...);
    return runs;
}

constexpr std::array<RecordRun, kOpcodeCount> kDispatch =
    dispatchOf(std::make_index_sequence<std::tuple_size<Records>::value>());

// The opcode element: negative values, NaN and opcodes without a record have no run.
RecordRun runOf(const float* at) {
    const float opcode = elementAt(at);
    if (!(opcode >= 0.0f) || opcode >= float(kOpcodeCount)) return nullptr;
    return kDispatch[static_cast<size_t>(opcode)];
}

WrapperSite flushSite() {
    return {&kGLStyle, "JSB_gl", "", "", "FlushCommand", &kGLSource, __LINE__};
}

// Its three arguments are converted one after another, each failure with its own text.
struct FlushCommandsBody {
    __attribute__((always_inline)) static void* nativeThis(const se::CallReceiver&) { return nullptr; }

    static void call(se::State& s) {
        if (!run(s)) flushSite().reportInvokeFailure();
    }

    static bool run(se::State& s) {
        const se::ValueArray& args = s.args();
        if (args.size() != 3) {
            flushSite().reportWrongCount(args.size(), 3);
            return false;
        }
        uint32_t count = 0;
        if (!seval_to_uint32(args[0], &count)) return refuse("arg0 isn't a number!");
        GLsizei byteLength = 0;
        void* data = nullptr;
        if (!JSB_get_arraybufferview_dataptr(args[1], &byteLength, &data)) {
            return refuse("Convert arg1 as typed array failed!");
        }
        uint32_t unused = 0;
        if (!seval_to_uint32(args[2], &unused)) return refuse("arg2 isn't a number!");
        if (count == 0) return true;
        const GLenum error = runCommandStream(static_cast<const float*>(data), count, size_t(byteLength) / sizeof(float));
        if (error == GL_NO_ERROR) return true;
        pendingGLError = error;
        flushSite().reportRefusal("");
        return false;
    }

    static bool refuse(const char* text) {
        flushSite().reportRefusal(text);
        return false;
    }
};

}  // namespace

GLenum runCommandStream(const float* data, size_t count, size_t available) {
    if (count > available) return GL_INVALID_VALUE;
    size_t at = 0;
    while (at < count) {
        const RecordRun run = runOf(data + at);
        if (run == nullptr) return GL_INVALID_ENUM;
        size_t length = 0;
        // The count is tested between records only, as script packs them; the array's
        // end is the hard limit of every record.
        const GLenum error = run(data + at, available - at, &length);
        if (error != GL_NO_ERROR) return error;
        at += length;
    }
    return GL_NO_ERROR;
}

void defineFlushCommands(se::Object* gl) {
    gl->defineFunction("_flushCommands", &se::callbacks::function<FlushCommandsBody>);
}

}  // namespace webgl
}  // namespace bindings
}  // namespace kite
