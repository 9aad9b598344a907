#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kite {

// What the window reports between frames. Positions are in pixels with the origin at
// the window's top-left corner, as touch input expects. A mouse is one finger, so a
// press, drag and release of the left button become a touch that begins, moves and
// ends.
struct GLSurfaceEvent {
    enum class Type { TouchBegan, TouchMoved, TouchEnded, Resized, CloseRequested };
    Type type = Type::TouchBegan;
    float x = 0.0f;
    float y = 0.0f;
    int width = 0;   // Resized: the new size of the window
    int height = 0;
};

// An OpenGL ES 3 context made through Mesa's EGL. Headless surfaces have no window
// framebuffer at all: framebuffer 0 is incomplete, so everything is drawn into
// framebuffer objects of our own. Window surfaces draw into a real X11 window and
// present by swapping.
class GLSurface {
public:
    enum class Mode { Headless, Window };

    struct Options {
        Mode mode = Mode::Headless;
        int width = 1;
        int height = 1;
        std::string title = "Kite";
    };

    using EventHandler = std::function<void(const GLSurfaceEvent&)>;

    // A window is only made when one was asked for and an X display can be opened;
    // otherwise the surface is headless. Null when no context could be made at all.
    static std::unique_ptr<GLSurface> create(const Options& options);
    // Whether an X display is reachable (DISPLAY set and the server answers).
    static bool isDisplayAvailable();

    ~GLSurface();
    GLSurface(const GLSurface&) = delete;
    GLSurface& operator=(const GLSurface&) = delete;

    bool makeCurrent();
    // Leaves the calling thread with no current context when this one is current.
    void releaseCurrent();
    bool isCurrent() const;

    // Shows the frame in a window; headless surfaces have nothing to show.
    bool present();

    // RGBA8 pixels of the rectangle of the currently bound read framebuffer, rows
    // bottom-up as GL returns them. Empty when the rectangle is empty or GL refused.
    std::vector<uint8_t> readPixels(int x, int y, int width, int height) const;

    // Delivers the window's pending X events; headless surfaces have none.
    void pumpEvents(const EventHandler& handler);

    Mode getMode() const { return _mode; }
    bool isHeadless() const { return _mode == Mode::Headless; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }

private:
    struct Native;

    GLSurface(Mode mode, int width, int height, std::unique_ptr<Native> native);
    static std::unique_ptr<Native> createHeadless();
    static std::unique_ptr<Native> createWindow(const Options& options);
    void handleXEvent(const void* event, const EventHandler& handler);

    Mode _mode;
    int _width;
    int _height;
    bool _mouseDown = false;
    std::unique_ptr<Native> _native;
};

}  // namespace kite
