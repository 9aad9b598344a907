/*
 * Runs test scripts in a live engine and reads the results back as text, log output or texture
 * pixels. SetUp points the file layer at a fresh folder before starting the engine, and tests then
 * write files there and evaluate script. Work done off the main thread comes back only when the
 * scheduler is updated, so nothing asynchronous reaches script until a test pumps. Pixels are
 * fetched through the GL context that the process-wide application made current, either by reading
 * the texture directly or by drawing it first.
 */
#include "ImageScriptFixture.h"

#include <GLES3/gl3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "foundation/Scheduler.h"
#include "foundation/files/FileUtils.h"
#include "host/urlsession/UrlSessionConfiguration.h"
#include "platform/Application.h"
#include "renderer/gfx/Texture2D.h"
#include "bindings/core/ModuleRegistration.h"
#include "bindings/core/ScriptLoader.h"
#include "tests/support/ColorTarget.h"
#include "tests/support/ScratchFolder.h"

namespace kite {
namespace testing {

namespace {

// One application for the process: it owns the scheduler that worker results and
// download reports come back through, and its view's GL context is current. It is never
// destroyed, so the GL driver stays loaded until the leak checker of sanitizer builds
// has looked at our memory.
class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Being a static local, the application is built once even if the environment is set up
        // again for a repeated run.
        static Application* application = new Application("image script tests", 64, 64);
        (void)application;
        // This comes after the constructor because the scheduler belongs to the application.
        host::UrlSessionConfiguration::setMainScheduler(Application::getScheduler());
    }
};

// Registered during static initialisation, so it is in place before the tests run. GoogleTest
// takes ownership of the environment, and the variable exists just to trigger the call.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment());

}  // namespace

void ImageScriptFixture::SetUp() {
    root = makeScratchFolder("kite-image-script");
    ASSERT_FALSE(root.empty());
    FileUtils* files = FileUtils::getInstance();
    files->setDefaultResourceRootPath(root + "/");
    files->setSearchPaths({});
    // Tests reuse file names, and a cached lookup from the test before would lead into a folder
    // that has been removed.
    files->purgeCachedEntries();
    startEngine();
}

// The engine goes first, then a short pump drains results that workers had already posted, so they
// do not spill into the next test. The folder is removed last.
void ImageScriptFixture::TearDown() {
    se::ScriptEngine::getInstance()->cleanup();
    pumpBriefly();
    std::filesystem::remove_all(root);
}

// The file delegate and the modules are registered before start. A failed assertion leaves this
// function alone, so a caller carries on after it with the failure recorded.
void ImageScriptFixture::startEngine() {
    jsb_set_script_decrypt_key("");
    jsb_init_file_operation_delegate();
    jsb_register_all_modules();
    ASSERT_TRUE(se::ScriptEngine::getInstance()->start());
}

// Nothing is pumped between cleanup and the new start, so results still pending for the old
// machine arrive while the new one runs. The restart tests depend on this. Script globals are lost
// and must be defined again.
void ImageScriptFixture::restartEngine() {
    se::ScriptEngine::getInstance()->cleanup();
    startEngine();
}

// The stream is a temporary, so the file is closed before the purge on the next line. The purge
// lets a name that was looked up earlier and not found be found now. Folders in the relative path
// must already exist.
void ImageScriptFixture::writeFile(const std::string& relative, const std::string& contents) {
    std::ofstream(pathOf(relative), std::ios::binary) << contents;
    FileUtils::getInstance()->purgeCachedEntries();
}

bool ImageScriptFixture::run(const std::string& code) {
    return se::ScriptEngine::getInstance()->evalString(code.c_str(), ssize_t(code.size()), nullptr, "test.js");
}

std::string ImageScriptFixture::eval(const std::string& expression) {
    // The brackets make the text an expression, so an object literal is not parsed as a block and
    // a comma list yields its last value.
    const std::string code = "(" + expression + ")";
    se::Value out;
    if (!se::ScriptEngine::getInstance()->evalString(code.c_str(), ssize_t(code.size()), &out, "test.js")) {
        return "<failed>";
    }
    return out.toStringForce();
}

// Captures what is logged while the script itself runs, not what later scheduler updates log. The
// result of run is dropped, so callers judge success by the text. Captures cannot nest.
std::string ImageScriptFixture::stderrOf(const std::string& code) {
    ::testing::internal::CaptureStderr();
    run(code);
    return ::testing::internal::GetCapturedStderr();
}

bool ImageScriptFixture::pumpUntil(const std::string& expression) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The text must be exactly "true", so a truthy value such as 1 does not count. An expression
    // that throws gives "<failed>" and is simply tried again until the deadline. One that already
    // holds returns without an update.
    while (eval(expression) != "true") {
        if (std::chrono::steady_clock::now() > deadline) return false;
        Application::getScheduler()->update(0.016f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void ImageScriptFixture::pumpBriefly() {
    // Twenty rounds of at least 2 ms make a wait of 40 ms or more. A result slower than that would
    // go unnoticed.
    for (int round = 0; round < 20; ++round) {
        Application::getScheduler()->update(0.016f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The cast is unchecked, so the expression must yield a gfx texture object. The pointer is
// borrowed: script has to keep the object reachable, as an entry in a global array does, while the
// caller uses it.
renderer::Texture2D* ImageScriptFixture::textureOf(const std::string& expression) {
    se::Value value;
    const std::string code = "(" + expression + ")";
    if (!se::ScriptEngine::getInstance()->evalString(code.c_str(), ssize_t(code.size()), &value, "test.js") ||
        !value.isObject()) {
        return nullptr;
    }
    return static_cast<renderer::Texture2D*>(value.toObject()->getPrivateData());
}

// Attaches the texture to a temporary framebuffer and reads it. Row 0 of the result is the row
// uploaded first, so the bytes compare directly with the source pixels, without a flip. The size
// passed must be the texture's own.
std::vector<uint8_t> ImageScriptFixture::texturePixels(const std::string& expression, int width, int height) {
    renderer::Texture2D* texture = textureOf(expression);
    if (texture == nullptr) return {};
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getHandle(), 0);
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    } else {
        // An incomplete framebuffer cannot be read. Returning nothing makes the caller's
        // comparison fail instead of matching zeros.
        pixels.clear();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    return pixels;
}

namespace {

// Compile errors are not checked here. A shader that fails leaves the program unlinked,
// glUseProgram then raises a GL error, and drawnPixels returns nothing.
GLuint compiledShader(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// Draws unit 0's texture over the viewport, texel centres on pixel centres.
GLuint texelCopyProgram() {
    // Vertex ids 0 to 3 give the corners (0,0), (1,0), (0,1) and (1,1), a strip that fills clip
    // space without a vertex buffer.
    static const char kVertex[] = R"(#version 300 es
out vec2 uv;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    uv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
})";
    // The sampler uniform is left at its initial value 0, which is why drawnPixels binds the
    // texture to unit 0.
    static const char kFragment[] = R"(#version 300 es
precision highp float;
uniform sampler2D image;
in vec2 uv;
out vec4 colour;
void main() { colour = texture(image, uv); })";
    GLuint program = glCreateProgram();
    GLuint vertex = compiledShader(GL_VERTEX_SHADER, kVertex);
    GLuint fragment = compiledShader(GL_FRAGMENT_SHADER, kFragment);
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // An attached shader is only marked for deletion here and goes away together with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return program;
}

}  // namespace

std::vector<uint8_t> ImageScriptFixture::drawnPixels(const std::string& expression, int width, int height) {
    renderer::Texture2D* texture = textureOf(expression);
    if (texture == nullptr) return {};
    ColorTarget target(width, height);
    GLuint vertexArray = 0;
    // A fresh vertex array has no attributes enabled, so state left by the renderer cannot affect
    // the draw.
    glGenVertexArrays(1, &vertexArray);
    const GLuint program = texelCopyProgram();
    // The viewport matches the texture size, so pixel x samples at (x + 0.5) / width. With a width
    // of 37, pixel 16 samples 16.5 / 37, the centre of texel 16, and linear filtering mixes in no
    // neighbour.
    glViewport(0, 0, width, height);
    // With blending on, translucent texels would be mixed with the target instead of copied.
    glDisable(GL_BLEND);
    glUseProgram(program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture->getHandle());
    glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // An error flag raised before this method was called also empties the result.
    if (glGetError() != GL_NO_ERROR) pixels.clear();
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    glDeleteProgram(program);
    glDeleteVertexArrays(1, &vertexArray);
    return pixels;
}

}  // namespace testing
}  // namespace kite
