// What differs between the machines the tests run on: a failure on one machine only is
// read against these lines first. Exits 0 also without GL, so the run goes on to say why.
#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <sched.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "host/gl/GLSurface.h"
#include "scripting/jswrapper/ScriptEngine.h"

namespace {

// Building a std::string from a null pointer is undefined, and the C queries used here may return
// null, so their results pass through this first.
std::string textOr(const char* text, const char* fallback) { return text != nullptr ? text : fallback; }

std::string glText(GLenum name) { return textOr(reinterpret_cast<const char*>(glGetString(name)), "(none)"); }

// The driver's own name ("swrast", "iris", ...) through EGL_MESA_query_driver.
std::string driverName(EGLDisplay display) {
    using DriverNameQuery = const char* (*)(EGLDisplay);
    auto query = reinterpret_cast<DriverNameQuery>(eglGetProcAddress("eglGetDisplayDriverName"));
    // Two cases stay apart in the output: "(not reported)" when the entry point is absent,
    // "(unknown)" when it exists but returns null.
    return query != nullptr ? textOr(query(display), "(unknown)") : "(not reported)";
}

// The added spaces make the search match whole names. Without them
// "GL_EXT_texture_compression_s3tc" would also be found inside
// "GL_EXT_texture_compression_s3tc_srgb". They also let the first and last names of the list
// match.
bool hasExtension(const std::string& list, const std::string& name) {
    return (" " + list + " ").find(" " + name + " ") != std::string::npos;
}

const char* yesNo(bool value) { return value ? "yes" : "no"; }

// The EGL display and the GL strings can be queried only while a context is current, so the
// surface is made current first and released after the last query.
void printGraphicsFacts() {
    auto surface = kite::GLSurface::create(kite::GLSurface::Options{});
    if (surface == nullptr || !surface->makeCurrent()) {
        std::printf("GL: no OpenGL ES 3 context on this machine\n");
        return;
    }
    EGLDisplay display = eglGetCurrentDisplay();
    std::printf("EGL: %s %s, driver %s\n", textOr(eglQueryString(display, EGL_VENDOR), "?").c_str(),
                textOr(eglQueryString(display, EGL_VERSION), "?").c_str(), driverName(display).c_str());
    std::printf("GL version: %s\n", glText(GL_VERSION).c_str());
    std::printf("GL renderer: %s (%s)\n", glText(GL_RENDERER).c_str(), glText(GL_VENDOR).c_str());
    const std::string extensions = glText(GL_EXTENSIONS);
    std::printf("GL compressed textures: ASTC %s, BPTC %s, S3TC %s\n",
                yesNo(hasExtension(extensions, "GL_KHR_texture_compression_astc_ldr")),
                yesNo(hasExtension(extensions, "GL_EXT_texture_compression_bptc")),
                yesNo(hasExtension(extensions, "GL_EXT_texture_compression_s3tc")));
    surface->releaseCurrent();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string first = argc > 1 ? argv[1] : "";
    if (first == "--help" || first == "-h") {
        std::printf("usage: kite-machine-facts\n"
                    "Prints the facts that differ between the machines the tests run on: cores, locale, V8,\n"
                    "the EGL driver, the GL version and renderer and the compressed texture formats.\n"
                    "Exit status: 0, also without GL (the GL line then says why); 2 on bad usage.\n");
        return 0;
    }
    if (argc > 1) {
        std::fprintf(stderr, "usage: kite-machine-facts\n");
        return 2;
    }
    cpu_set_t usable;
    CPU_ZERO(&usable);
    // Process id 0 asks about the caller itself. The usable count can be lower than the core
    // count, as under taskset, and -1 is printed when the query fails.
    const int usableCount = sched_getaffinity(0, sizeof(usable), &usable) == 0 ? CPU_COUNT(&usable) : -1;
    std::printf("cores: %u (%d usable by this process)\n", std::thread::hardware_concurrency(), usableCount);
    // An empty name selects the locale from the environment. Null means it is not installed, and
    // the program then stays in the "C" locale it started with.
    const char* locale = std::setlocale(LC_ALL, "");
    std::printf("locale: %s (LANG=%s, LC_ALL=%s)\n", textOr(locale, "(unusable, C)").c_str(),
                textOr(std::getenv("LANG"), "").c_str(), textOr(std::getenv("LC_ALL"), "").c_str());
    // The locale is process-wide, so it is put back before V8 and the graphics driver are used.
    // The name returned above is printed before this call, since a later setlocale may overwrite
    // it.
    std::setlocale(LC_ALL, "C");
    std::printf("V8: %s\n", se::ScriptEngine::getEngineVersion());
    printGraphicsFacts();
    return 0;
}
