#include "host/gl/GLSurface.h"
#include "host/gl/DriverModules.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ColorTarget.h"

// gtest first: Xlib defines macros (None, Bool) that collide with gtest's names.
#include <gtest/gtest.h>
#include <GLES3/gl3.h>
#include <X11/Xlib.h>
#include <fcntl.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <unistd.h>

using kite::GLSurface;
using kite::GLSurfaceEvent;
using kite::testing::ColorTarget;
using kite::testing::spawnChild;

namespace {

// Leaves the environment variable as it was when the scope ends.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : _name(name) {
        const char* old = getenv(name);
        _had = old != nullptr;
        if (_had) _old = old;
        if (value) setenv(name, value, 1); else unsetenv(name);
    }
    ~ScopedEnv() {
        if (_had) setenv(_name, _old.c_str(), 1); else unsetenv(_name);
    }
private:
    const char* _name;
    bool _had = false;
    std::string _old;
};

GLSurface::Options headless(int width, int height) {
    GLSurface::Options options;
    options.width = width;
    options.height = height;
    return options;
}

}  // namespace

TEST(GLSurfaceHeadless, GivesACurrentOpenGLES3Context) {
    auto surface = GLSurface::create(headless(16, 8));
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(surface->isHeadless());
    EXPECT_EQ(surface->getWidth(), 16);
    EXPECT_EQ(surface->getHeight(), 8);
    ASSERT_TRUE(surface->makeCurrent());
    EXPECT_TRUE(surface->isCurrent());
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(std::string(version).rfind("OpenGL ES 3", 0), 0u) << version;
    EXPECT_TRUE(surface->present());
    surface->releaseCurrent();
    EXPECT_FALSE(surface->isCurrent());
}

TEST(GLSurfaceHeadless, HasNoWindowFramebuffer) {
    auto surface = GLSurface::create(headless(4, 4));
    ASSERT_TRUE(surface && surface->makeCurrent());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_NE(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
}

TEST(GLSurfaceHeadless, ReadsBackTheBoundFramebufferBottomRowFirst) {
    auto surface = GLSurface::create(headless(4, 4));
    ASSERT_TRUE(surface && surface->makeCurrent());
    ColorTarget target(4, 4);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 4, 1);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    const std::vector<uint8_t> pixels = surface->readPixels(0, 0, 4, 2);
    ASSERT_EQ(pixels.size(), 4u * 2u * 4u);
    const uint8_t blue[] = {0, 0, 255, 255};
    const uint8_t red[] = {255, 0, 0, 255};
    EXPECT_EQ(memcmp(&pixels[0], blue, 4), 0);
    EXPECT_EQ(memcmp(&pixels[4 * 4], red, 4), 0);
}

TEST(GLSurfaceHeadless, ReadsNothingForAnEmptyRectangle) {
    auto surface = GLSurface::create(headless(4, 4));
    ASSERT_TRUE(surface && surface->makeCurrent());
    EXPECT_TRUE(surface->readPixels(0, 0, 0, 3).empty());
}

TEST(GLSurfaceHeadless, SurfacesOutliveEachOther) {
    auto first = GLSurface::create(headless(2, 2));
    auto second = GLSurface::create(headless(2, 2));
    ASSERT_TRUE(first && second);
    first.reset();
    ASSERT_TRUE(second->makeCurrent());
    EXPECT_NE(glGetString(GL_VERSION), nullptr);
}

// A driver unloaded with the last surface would lose its one-time allocations and make
// them again on the next load, which leak checkers report as leaks of ours.
TEST(GLSurfaceHeadless, TheDriverStaysLoadedAfterTheLastSurfaceCloses) {
    auto surface = GLSurface::create(headless(2, 2));
    ASSERT_TRUE(surface && surface->makeCurrent());
    const std::set<std::string> whileOpen = kite::DriverModules::loaded();
    surface.reset();
    const std::set<std::string> afterClose = kite::DriverModules::loaded();
    for (const std::string& module : whileOpen) EXPECT_EQ(afterClose.count(module), 1u) << module << " was unloaded";
}

// Threads of this process that Mesa runs a context's GL calls on (it names them ":gl<n>").
int driverThreads() {
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.find(":gl") != std::string::npos) ++count;
    }
    return count;
}

// Mesa's software driver would shade every vertex on the game's thread inside the draw.
TEST(GLSurfaceHeadless, RunsTheDriverOnAThreadOfItsOwnUnlessTheEnvironmentSaysNo) {
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "Mesa keeps one core's driver inline";
    struct Case { const char* setting; bool threaded; };
    for (const Case& c : {Case{nullptr, true}, Case{"false", false}, Case{"true", true}}) {
        ScopedEnv setting("mesa_glthread", c.setting);
        auto surface = GLSurface::create(headless(4, 4));
        ASSERT_TRUE(surface && surface->makeCurrent());
        EXPECT_EQ(driverThreads() > 0, c.threaded) << (c.setting ? c.setting : "unset");
        // Set only while the display opens: children are started with the environment as it was.
        EXPECT_EQ(getenv("mesa_glthread") != nullptr, c.setting != nullptr);
        // Work queued for the driver's thread still lands before a read-back.
        ColorTarget target(4, 4);
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        const std::vector<uint8_t> pixels = surface->readPixels(0, 0, 1, 1);
        ASSERT_EQ(pixels.size(), 4u);
        EXPECT_EQ(pixels[1], 255);
    }
}

TEST(GLSurfaceHeadless, WindowWithoutDisplayFallsBackToHeadless) {
    ScopedEnv noDisplay("DISPLAY", nullptr);
    GLSurface::Options options = headless(8, 8);
    options.mode = GLSurface::Mode::Window;
    auto surface = GLSurface::create(options);
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(surface->isHeadless());
    EXPECT_TRUE(surface->makeCurrent());
}

// Window tests run against a private virtual X server, so they need no desktop.
class GLSurfaceWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Servers of other test binaries may start at the same moment, so each attempt
        // asks for its own display number and checks that the server answers there.
        for (int attempt = 0; attempt < 5 && display.empty(); ++attempt) {
            const int number = 1000 + static_cast<int>((getpid() * 7 + attempt * 131) % 30000);
            if (startServer(number)) display = ":" + std::to_string(number);
        }
    }
    static bool startServer(int number) {
        // The server writes its display number to the write end, which it inherits; the
        // read end stays with the test.
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return false;
        fcntl(pipeFds[0], F_SETFD, FD_CLOEXEC);
        server = spawnChild({"Xvfb", ":" + std::to_string(number), "-displayfd", std::to_string(pipeFds[1]), "-nolisten",
                             "tcp", "-noreset", "-screen", "0", "320x240x24"});
        close(pipeFds[1]);
        char ready[32] = {};
        const ssize_t got = server > 0 ? read(pipeFds[0], ready, sizeof(ready) - 1) : -1;
        close(pipeFds[0]);
        Display* probe = got > 0 ? XOpenDisplay((":" + std::to_string(number)).c_str()) : nullptr;
        if (probe) {
            XCloseDisplay(probe);
            return true;
        }
        TearDownTestSuite();
        return false;
    }
    static void TearDownTestSuite() {
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
        server = -1;
    }
    void SetUp() override {
        if (display.empty()) GTEST_SKIP() << "Xvfb is not available";
        env = std::make_unique<ScopedEnv>("DISPLAY", display.c_str());
        GLSurface::Options options = headless(64, 48);
        options.mode = GLSurface::Mode::Window;
        surface = GLSurface::create(options);
        ASSERT_NE(surface, nullptr);
        ASSERT_FALSE(surface->isHeadless());
        ASSERT_TRUE(surface->makeCurrent());
        xDisplay = XOpenDisplay(display.c_str());
        ASSERT_NE(xDisplay, nullptr);
        surface->pumpEvents([](const GLSurfaceEvent&) {});
    }
    void TearDown() override {
        if (xDisplay) XCloseDisplay(xDisplay);
        surface.reset();
        env.reset();
    }

    Window findWindow() {
        Window root = DefaultRootWindow(xDisplay), parent = 0, *children = nullptr;
        unsigned count = 0;
        XQueryTree(xDisplay, root, &root, &parent, &children, &count);
        Window found = count > 0 ? children[count - 1] : 0;
        if (children) XFree(children);
        return found;
    }

    void send(XEvent event, long mask) {
        event.xany.window = findWindow();
        XSendEvent(xDisplay, event.xany.window, False, mask, &event);
        XSync(xDisplay, False);
    }

    void sendButton(int type, int x, int y, unsigned button = Button1) {
        XEvent event{};
        event.type = type;
        event.xbutton.button = button;
        event.xbutton.x = x;
        event.xbutton.y = y;
        send(event, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask);
    }

    void sendMotion(int x, int y) {
        XEvent event{};
        event.type = MotionNotify;
        event.xmotion.x = x;
        event.xmotion.y = y;
        send(event, PointerMotionMask);
    }

    // The window's events until `count` have come, or ten seconds have passed.
    std::vector<GLSurfaceEvent> pump(size_t count = 1) {
        std::vector<GLSurfaceEvent> events;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (events.size() < count && std::chrono::steady_clock::now() < deadline) {
            surface->pumpEvents([&](const GLSurfaceEvent& event) { events.push_back(event); });
            if (events.size() < count) usleep(2000);
        }
        surface->pumpEvents([&](const GLSurfaceEvent& event) { events.push_back(event); });
        return events;
    }

    static pid_t server;
    static std::string display;
    std::unique_ptr<ScopedEnv> env;
    std::unique_ptr<GLSurface> surface;
    Display* xDisplay = nullptr;
};

pid_t GLSurfaceWindow::server = -1;
std::string GLSurfaceWindow::display;

TEST_F(GLSurfaceWindow, DrawsIntoTheWindowAndPresents) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const std::vector<uint8_t> pixels = surface->readPixels(1, 1, 1, 1);
    ASSERT_EQ(pixels.size(), 4u);
    EXPECT_EQ(pixels[1], 255);
    EXPECT_TRUE(surface->present());
}

TEST_F(GLSurfaceWindow, MouseDragBecomesOneTouch) {
    sendMotion(1, 1);  // no button held: not a touch
    sendButton(ButtonPress, 10, 20);
    sendMotion(12, 24);
    sendButton(ButtonRelease, 14, 28);
    const std::vector<GLSurfaceEvent> events = pump(3);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, GLSurfaceEvent::Type::TouchBegan);
    EXPECT_EQ(events[0].x, 10.0f);
    EXPECT_EQ(events[0].y, 20.0f);
    EXPECT_EQ(events[1].type, GLSurfaceEvent::Type::TouchMoved);
    EXPECT_EQ(events[1].x, 12.0f);
    EXPECT_EQ(events[2].type, GLSurfaceEvent::Type::TouchEnded);
    EXPECT_EQ(events[2].y, 28.0f);
}

TEST_F(GLSurfaceWindow, OtherButtonsAreNoTouch) {
    sendButton(ButtonPress, 5, 5, Button3);
    sendButton(ButtonRelease, 5, 5, Button3);
    // X delivers in order: once this left click's touch is in, the right click is too.
    sendButton(ButtonPress, 7, 7);
    sendButton(ButtonRelease, 7, 7);
    const std::vector<GLSurfaceEvent> events = pump(2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, GLSurfaceEvent::Type::TouchBegan);
    EXPECT_EQ(events[0].x, 7.0f);
    EXPECT_EQ(events[1].type, GLSurfaceEvent::Type::TouchEnded);
}

TEST_F(GLSurfaceWindow, WindowManagerCloseIsReported) {
    XEvent event{};
    event.type = ClientMessage;
    event.xclient.message_type = XInternAtom(xDisplay, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(xDisplay, "WM_DELETE_WINDOW", False));
    send(event, NoEventMask);
    const std::vector<GLSurfaceEvent> events = pump();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, GLSurfaceEvent::Type::CloseRequested);
}

TEST_F(GLSurfaceWindow, ResizeIsReportedWithTheNewSize) {
    XResizeWindow(xDisplay, findWindow(), 80, 60);
    XSync(xDisplay, False);
    const std::vector<GLSurfaceEvent> events = pump();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().type, GLSurfaceEvent::Type::Resized);
    EXPECT_EQ(events.back().width, 80);
    EXPECT_EQ(events.back().height, 60);
    EXPECT_EQ(surface->getWidth(), 80);
}
