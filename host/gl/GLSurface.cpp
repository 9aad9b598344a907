/*
 * Creates an OpenGL ES 3 context through EGL, either without a surface or on an X11 window, and
 * turns that window's X events into touch, resize and close events. Both ways of creation get a
 * display from platformDisplay, count its use in initializeDisplay and gather their handles in a
 * Native, whose destructor releases them. The context must be current on the calling thread before
 * the caller draws, reads pixels or presents. Without a surface, present has nothing to swap and
 * reports success.
 */
#include "host/gl/GLSurface.h"

#include "foundation/Log.h"
#include "host/gl/DriverModules.h"
#include "host/gl/DriverPreload.h"
#include "host/gl/XConnection.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

namespace kite {

namespace {

// Several surfaces may share one EGL display (every headless surface does), and
// eglTerminate would pull it away from all of them, so it is terminated with the last.
std::map<EGLDisplay, int>& displayUsers() {
    static std::map<EGLDisplay, int> users;
    return users;
}

// Mesa's software driver shades, clips and bins every vertex inside the draw call, on
// the calling thread; its GL thread takes that work off the game's thread, as a GPU
// process does for a browser. Mesa reads the switch while it opens a display, so it is
// set around eglInitialize only (child processes keep the environment they were given);
// mesa_glthread=false in the environment keeps the driver on the calling thread.
class DriverThreadSwitch {
public:
    // Remembers whether the variable was missing, so that the destructor removes only what was set
    // here and a value chosen by the user stays in force.
    DriverThreadSwitch() : _setHere(getenv(kName) == nullptr) {
        if (_setHere) setenv(kName, "true", 0);
    }
    ~DriverThreadSwitch() {
        if (_setHere) unsetenv(kName);
    }
    DriverThreadSwitch(const DriverThreadSwitch&) = delete;
    DriverThreadSwitch& operator=(const DriverThreadSwitch&) = delete;

private:
    static constexpr const char* kName = "mesa_glthread";
    bool _setHere;
};

// Counts one more user of the display and runs eglInitialize for the first one only: with two
// surfaces on one display the count goes from 0 to 1 to 2. Each success must be paired with one
// terminateDisplay; a failure leaves no entry and must not be.
bool initializeDisplay(EGLDisplay display) {
    if (display == EGL_NO_DISPLAY) return false;
    int& users = displayUsers()[display];
    if (users == 0) {
        EGLint major = 0;
        EGLint minor = 0;
        // Taken before the preload, so that a driver opened by openAhead still counts as new when
        // keepLoaded compares the two sets.
        const std::set<std::string> modulesBefore = DriverModules::loaded();
        DriverPreload::openAhead(modulesBefore);
        const DriverThreadSwitch driverThread;
        if (!eglInitialize(display, &major, &minor)) {
            displayUsers().erase(display);
            return false;
        }
        DriverModules::keepLoaded(modulesBefore, DriverModules::loaded());
    }
    ++users;
    return true;
}

void terminateDisplay(EGLDisplay display) {
    auto found = displayUsers().find(display);
    if (found == displayUsers().end()) return;
    if (--found->second == 0) {
        eglTerminate(display);
        displayUsers().erase(found);
    }
}

// Matches whole words of a space-separated list. A bare strstr would find EGL_KHR_image inside
// EGL_KHR_image_base; here the '_' after the match rejects it, and the search goes on behind it. A
// null list has no extensions.
bool hasExtension(const char* list, const char* name) {
    if (list == nullptr) return false;
    const size_t length = strlen(name);
    for (const char* at = strstr(list, name); at != nullptr; at = strstr(at + length, name)) {
        const bool startsWord = at == list || at[-1] == ' ';
        const bool endsWord = at[length] == '\0' || at[length] == ' ';
        if (startsWord && endsWord) return true;
    }
    return false;
}

EGLDisplay platformDisplayOf(EGLenum platform, void* nativeDisplay) {
    // With EGL_NO_DISPLAY the query returns the client extensions, which can be read before a
    // display is open. An EGL without them returns null, which hasExtension takes as an empty
    // list.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!hasExtension(clientExtensions, "EGL_EXT_platform_base")) return EGL_NO_DISPLAY;
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) return EGL_NO_DISPLAY;
    return getPlatformDisplay(platform, nativeDisplay, nullptr);
}

// The first EGL calls of the process load Mesa's EGL library, which stays loaded.
EGLDisplay platformDisplay(EGLenum platform, void* nativeDisplay) {
    const std::set<std::string> modulesBefore = DriverModules::loaded();
    EGLDisplay display = platformDisplayOf(platform, nativeDisplay);
    DriverModules::keepLoaded(modulesBefore, DriverModules::loaded());
    return display;
}

EGLContext createContext(EGLDisplay display, EGLConfig config) {
    static const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    eglBindAPI(EGL_OPENGL_ES_API);
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        kite::log("GLSurface: cannot create an OpenGL ES 3 context (0x%x)", eglGetError());
    }
    return context;
}

}  // namespace

// Owns the handles of one surface. createHeadless and createWindow fill it step by step and just
// return on a failure; the destructor then releases whatever differs from the null defaults. The
// display is stored only after initializeDisplay succeeded, so that terminateDisplay gives back
// only a use that was counted.
struct GLSurface::Native {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
    Display* xDisplay = nullptr;
    Window xWindow = 0;
    Colormap xColormap = 0;
    Atom deleteWindowAtom = 0;

    ~Native() {
        if (display != EGL_NO_DISPLAY) {
            // eglDestroyContext merely marks a context that is still current, so it is unbound
            // first to be freed at once.
            if (eglGetCurrentContext() == context && context != EGL_NO_CONTEXT) {
                eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            }
            if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
            if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
            terminateDisplay(display);
        }
        // The window goes after the EGL surface that draws into it, and the colormap after the
        // window that uses it.
        if (xDisplay != nullptr) {
            if (xWindow != 0) XDestroyWindow(xDisplay, xWindow);
            if (xColormap != 0) XFreeColormap(xDisplay, xColormap);
            // The connection is the process's (XConnection): closing it could reset the server.
            XFlush(xDisplay);
        }
    }
};

// Returns null only when the headless way fails too. A window that cannot be made falls back to
// headless, and mode changes with it, so the surface holds the mode it got and not the one asked
// for.
std::unique_ptr<GLSurface> GLSurface::create(const Options& options) {
    std::unique_ptr<Native> native;
    Mode mode = options.mode;
    if (mode == Mode::Window) {
        if (isDisplayAvailable()) {
            native = createWindow(options);
        } else {
            kite::log("GLSurface: no X display, drawing headless instead");
        }
        if (!native) mode = Mode::Headless;
    }
    if (!native) native = createHeadless();
    if (!native) return nullptr;
    return std::unique_ptr<GLSurface>(
        new GLSurface(mode, options.width, options.height, std::move(native)));
}

bool GLSurface::isDisplayAvailable() { return XConnection::get() != nullptr; }

GLSurface::GLSurface(Mode mode, int width, int height, std::unique_ptr<Native> native)
    : _mode(mode), _width(width), _height(height), _native(std::move(native)) {}

GLSurface::~GLSurface() = default;

// Leaves the surface at EGL_NO_SURFACE, so there is no default framebuffer to draw into: the
// caller needs a framebuffer object of its own.
std::unique_ptr<GLSurface::Native> GLSurface::createHeadless() {
    auto native = std::make_unique<Native>();
    EGLDisplay display = platformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY);
    if (!initializeDisplay(display)) {
        kite::log("GLSurface: cannot open the surfaceless EGL display (0x%x)", eglGetError());
        return nullptr;
    }
    native->display = display;
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    // Creating the context without a config needs either of these two extensions; making it
    // current without a surface needs EGL_KHR_surfaceless_context as well.
    const bool configless = hasExtension(extensions, "EGL_KHR_no_config_context") ||
                            hasExtension(extensions, "EGL_MESA_configless_context");
    if (!configless || !hasExtension(extensions, "EGL_KHR_surfaceless_context")) {
        kite::log("GLSurface: EGL lacks config-less or surfaceless contexts");
        return nullptr;
    }
    native->context = createContext(display, EGL_NO_CONFIG_KHR);
    if (native->context == EGL_NO_CONTEXT) return nullptr;
    return native;
}

std::unique_ptr<GLSurface::Native> GLSurface::createWindow(const Options& options) {
    auto native = std::make_unique<Native>();
    native->xDisplay = XConnection::get();
    if (native->xDisplay == nullptr) return nullptr;
    EGLDisplay display = platformDisplay(EGL_PLATFORM_X11_KHR, native->xDisplay);
    if (!initializeDisplay(display)) {
        kite::log("GLSurface: cannot open the X11 EGL display (0x%x)", eglGetError());
        return nullptr;
    }
    native->display = display;

    const EGLint configAttributes[] = {
        EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount < 1) {
        kite::log("GLSurface: no EGL config for an RGBA8 window with depth and stencil");
        return nullptr;
    }
    EGLint visualId = 0;
    // The X window must have the visual its EGL config names, or eglCreateWindowSurface rejects
    // it. The colormap below is made for that same visual.
    eglGetConfigAttrib(display, config, EGL_NATIVE_VISUAL_ID, &visualId);
    XVisualInfo visualTemplate{};
    visualTemplate.visualid = static_cast<VisualID>(visualId);
    int visualCount = 0;
    XVisualInfo* visual = XGetVisualInfo(native->xDisplay, VisualIDMask, &visualTemplate, &visualCount);
    if (visual == nullptr) {
        kite::log("GLSurface: no X visual for the EGL config");
        return nullptr;
    }
    Window root = RootWindow(native->xDisplay, visual->screen);
    native->xColormap = XCreateColormap(native->xDisplay, root, visual->visual, AllocNone);
    XSetWindowAttributes attributes{};
    attributes.colormap = native->xColormap;
    // Buttons and motion become touches, and StructureNotifyMask brings ConfigureNotify for
    // resizes. Close requests come as ClientMessage, which needs no mask.
    attributes.event_mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask | StructureNotifyMask;
    native->xWindow = XCreateWindow(native->xDisplay, root, 0, 0, options.width, options.height, 0,
                                    visual->depth, InputOutput, visual->visual,
                                    CWColormap | CWEventMask, &attributes);
    XFree(visual);
    XStoreName(native->xDisplay, native->xWindow, options.title.c_str());
    native->deleteWindowAtom = XInternAtom(native->xDisplay, "WM_DELETE_WINDOW", False);
    // With this protocol registered, the window manager asks for the close with a message instead
    // of cutting the X connection, which the whole process shares.
    XSetWMProtocols(native->xDisplay, native->xWindow, &native->deleteWindowAtom, 1);
    XMapWindow(native->xDisplay, native->xWindow);
    XFlush(native->xDisplay);

    native->surface = eglCreateWindowSurface(display, config,
                                             static_cast<EGLNativeWindowType>(native->xWindow), nullptr);
    if (native->surface == EGL_NO_SURFACE) {
        kite::log("GLSurface: cannot create the window surface (0x%x)", eglGetError());
        return nullptr;
    }
    native->context = createContext(display, config);
    if (native->context == EGL_NO_CONTEXT) return nullptr;
    return native;
}

// Fails while the context is current on another thread; that thread must call releaseCurrent
// first.
bool GLSurface::makeCurrent() {
    return eglMakeCurrent(_native->display, _native->surface, _native->surface, _native->context) == EGL_TRUE;
}

void GLSurface::releaseCurrent() {
    // When another context is current this does nothing, so releasing one surface cannot unbind
    // another's context.
    if (isCurrent()) eglMakeCurrent(_native->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

bool GLSurface::isCurrent() const {
    return eglGetCurrentContext() == _native->context;
}

bool GLSurface::present() {
    if (_native->surface == EGL_NO_SURFACE) return true;
    // Hands the frame's commands to the driver's thread first: the swap would otherwise
    // run what is still queued on this one.
    glFlush();
    return eglSwapBuffers(_native->display, _native->surface) == EGL_TRUE;
}

// Reads the framebuffer bound for reading, bottom row first, at 4 bytes a pixel: 200 by 100 pixels
// give 80000 bytes. An empty result means a size of zero or less, or a GL error.
std::vector<uint8_t> GLSurface::readPixels(int x, int y, int width, int height) const {
    if (width <= 0 || height <= 0) return {};
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // Rows of RGBA8 are always 4-byte aligned, so the pack alignment cannot pad them;
    // it is set anyway in case someone left it at 8.
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Errors left by earlier calls would be taken for a failed read; a lost context keeps
    // reporting, so the drain is bounded.
    for (int pending = 0; pending < 16 && glGetError() != GL_NO_ERROR; ++pending) {
    }
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    const bool failed = glGetError() != GL_NO_ERROR;
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    if (failed) return {};
    return pixels;
}

// Handles what has arrived and returns without waiting: XNextEvent blocks on an empty queue, so
// XPending is asked before each call. A headless surface has no connection and returns at once.
void GLSurface::pumpEvents(const EventHandler& handler) {
    Display* display = _native->xDisplay;
    if (display == nullptr) return;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        handleXEvent(&event, handler);
    }
}

// Turns one X event into at most one call of the handler. The left button plays a single finger:
// _mouseDown lets motion and release through only after a press, so hovering gives no TouchMoved
// and a stray release no TouchEnded.
void GLSurface::handleXEvent(const void* rawEvent, const EventHandler& handler) {
    const XEvent& event = *static_cast<const XEvent*>(rawEvent);
    GLSurfaceEvent out;
    switch (event.type) {
        case ButtonPress:
            if (event.xbutton.button != Button1) return;
            _mouseDown = true;
            out.type = GLSurfaceEvent::Type::TouchBegan;
            out.x = static_cast<float>(event.xbutton.x);
            out.y = static_cast<float>(event.xbutton.y);
            break;
        case ButtonRelease:
            if (event.xbutton.button != Button1 || !_mouseDown) return;
            _mouseDown = false;
            out.type = GLSurfaceEvent::Type::TouchEnded;
            out.x = static_cast<float>(event.xbutton.x);
            out.y = static_cast<float>(event.xbutton.y);
            break;
        case MotionNotify:
            if (!_mouseDown) return;
            // X keeps sending motion to the window while the button is held, even outside it, so
            // the coordinates can be negative or exceed the window's size.
            out.type = GLSurfaceEvent::Type::TouchMoved;
            out.x = static_cast<float>(event.xmotion.x);
            out.y = static_cast<float>(event.xmotion.y);
            break;
        case ConfigureNotify:
            // ConfigureNotify also comes when the window only moves, so an unchanged size is
            // dropped. From 800 by 600 to 800 by 700, the new size is stored first and then sent
            // as Resized.
            if (event.xconfigure.width == _width && event.xconfigure.height == _height) return;
            _width = event.xconfigure.width;
            _height = event.xconfigure.height;
            out.type = GLSurfaceEvent::Type::Resized;
            out.width = _width;
            out.height = _height;
            break;
        case ClientMessage:
            // The first data word names the protocol; messages about another one are ignored.
            if (static_cast<Atom>(event.xclient.data.l[0]) != _native->deleteWindowAtom) return;
            out.type = GLSurfaceEvent::Type::CloseRequested;
            break;
        default:
            return;
    }
    if (handler) handler(out);
}

}  // namespace kite
