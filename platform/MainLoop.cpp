/*
 * Runs the game's frames: a display link calls doCaller, which measures the time since the
 * previous frame, updates the scheduler, ticks script and presents the view. Before that,
 * firstStart waits for a ready view, clears what an earlier run left and starts the loop if the
 * application's launch succeeds. Notifications switch frames on and off and pass on rotation and
 * size changes. The object must be owned by a shared_ptr, since posting, starting and ticking all
 * call shared_from_this.
 */
#include "platform/MainLoop.h"

#include <GLES3/gl3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/AutoreleasePool.h"
#include "foundation/AutoreleasePoolStack.h"
#include "foundation/BackgroundThreads.h"
#include "foundation/Scheduler.h"
#include "host/app/DisplayLink.h"
#include "host/app/HostApplication.h"
#include "host/app/RunLoop.h"
#include "host/device/HostDevice.h"
#include "host/device/Screen.h"
#include "host/gl/GLSurface.h"
#include "platform/Application.h"
#include "platform/EventDispatcher.h"
#include "platform/KiteEAGLView.h"
#include "platform/RenderTexture.h"
#include "platform/device/Device.h"
#include "scripting/jswrapper/SeApi.h"
#include "host/device/SystemClock.h"

namespace kite {

using host::NotificationCenter;

namespace {

// Shared by all loops. While it is null, firstStart skips the reset.
void (*glStateCacheReset)() = nullptr;

// Empties the current pool but leaves it on the stack. Without a stack or a pool there is nothing
// to do.
void clearCurrentAutoreleasePool() {
    AutoreleasePoolStack* stack = AutoreleasePoolStack::getInstance();
    if (stack != nullptr && !stack->isEmpty()) stack->getCurrentPool()->clear();
}

}  // namespace

void MainLoop::setGLStateCacheReset(void (*reset)()) { glStateCacheReset = reset; }

// strtof stops at the second dot, so a system version of "10.3.1" is kept as 10.3. The observers
// capture a bare this, which holds only because the destructor removes each of them by its token.
MainLoop::MainLoop(Application* application)
    : _systemVersion(std::strtof(host::HostDevice::getInstance().getSystemVersion().c_str(), nullptr)),
      _application(application),
      _scheduler(Application::getScheduler()) {
    _lastRotation = Device::getDeviceRotation();
    _isAppActive = host::HostApplication::getShared().getState() == host::HostApplication::State::Active;
    NotificationCenter& center = NotificationCenter::getDefault();
    _observers.push_back(center.addObserver(NotificationCenter::kDidBecomeActive, [this] { appDidBecomeActive(); }));
    _observers.push_back(center.addObserver(NotificationCenter::kWillResignActive, [this] { appDidBecomeInactive(); }));
    host::HostDevice::getInstance().beginGeneratingOrientationNotifications();
    _observers.push_back(center.addObserver(NotificationCenter::kStatusBarOrientationDidChange,
                                            [this] { statusBarOrientationChanged(); }));
}

MainLoop::~MainLoop() {
    for (NotificationCenter::Token token : _observers) NotificationCenter::getDefault().removeObserver(token);
    host::HostDevice::getInstance().endGeneratingOrientationNotifications();
    stopMainLoop();
}

void MainLoop::appDidBecomeActive() {
    _isAppActive = true;
    // Time spent inactive is not game time: the next frame starts the count afresh.
    _hasPreviousFrame = false;
}

// The display link keeps firing; doCaller returns at once while this is false.
void MainLoop::appDidBecomeInactive() { _isAppActive = false; }

// The orientation event goes out only when the rotation changed, and before the new view size is
// set. The size is applied and sent every time.
void MainLoop::statusBarOrientationChanged() {
    const int32_t rotation = Device::rotationFromOrientation(host::HostDevice::getInstance().getOrientation());
    if (rotation != _lastRotation) {
        EventDispatcher::dispatchOrientationChangeEvent(rotation);
        _lastRotation = rotation;
    }
    const host::Screen& screen = host::Screen::getMain();
    const float scale = static_cast<float>(screen.getScale());
    // Whole pixels only: 333.3 points at scale 3 are 999.9, which gives 999.
    const float width = std::trunc(static_cast<float>(screen.getBounds().size.width * scale));
    const float height = std::trunc(static_cast<float>(screen.getBounds().size.height * scale));
    _application->setViewSize(Vec2(width, height));
    EventDispatcher::dispatchResizeEvent(static_cast<int32_t>(width), static_cast<int32_t>(height));
}

// Holds both objects weakly, so a waiting start does not keep a closed view or loop alive.
void MainLoop::postFirstStart(const std::shared_ptr<KiteEAGLView>& view) {
    std::weak_ptr<MainLoop> weakSelf = shared_from_this();
    std::weak_ptr<KiteEAGLView> weakView = view;
    host::RunLoop::getMain().post([weakSelf, weakView] {
        auto self = weakSelf.lock();
        auto view = weakView.lock();
        // A start that outlived its view has nothing left to start.
        if (self && view) self->firstStart(view);
    });
}

void MainLoop::firstStart(const std::shared_ptr<KiteEAGLView>& view) {
    if (!view) return;
    if (!view->isReady()) {
        // Posting instead of looping here returns to the run loop, so that a layout can happen
        // before the next try.
        postFirstStart(view);
        return;
    }
    // The threads of the old machine's work end first: what they would hand back is for
    // objects the cleanup destroys.
    BackgroundThreads::stopAll(BackgroundThreads::Occasion::Restart);
    // Queued functions and timers go before the cleanup, so that none is left to run later against
    // destroyed script objects.
    _scheduler->removeAllPendingFunctions();
    _scheduler->unscheduleAll();
    se::ScriptEngine::getInstance()->cleanup();
    // Comes after the cleanup, so objects the cleanup itself puts into the pool are released too.
    clearCurrentAutoreleasePool();
    // Must follow the cleanup above, as it arranges for the engine's next one.
    EventDispatcher::init();
    if (glStateCacheReset != nullptr) glStateCacheReset();
    se::ScriptEngine::getInstance()->addRegisterCallback(setWindowSize);
    // If launching fails, no display link is made and no frames run.
    if (_application->applicationDidFinishLaunching()) startMainLoop();
}

// Turns pixels into script units: 1920 x 1080 at ratio 2 and divisor 2 gives 480 x 270. A ratio or
// divisor of zero counts as 1, which avoids dividing by zero. The text is at most 66 characters
// long, so the buffer cannot overflow.
std::string MainLoop::windowSizeScript(const Vec2& viewSize, int32_t devicePixelRatio, uint8_t scaleDivisor) {
    const float ratio = static_cast<float>(devicePixelRatio > 0 ? devicePixelRatio : 1);
    const float divisor = static_cast<float>(scaleDivisor > 0 ? scaleDivisor : 1);
    char script[200];
    snprintf(script, sizeof(script), "window.innerWidth = %d; window.innerHeight = %d;",
             static_cast<int>(viewSize.x / ratio / divisor), static_cast<int>(viewSize.y / ratio / divisor));
    return script;
}

bool MainLoop::setWindowSize(se::Object* global) {
    Application* application = Application::getInstance();
    if (application == nullptr) return true;
    const std::string script =
        windowSizeScript(application->getViewSize(), Device::getDevicePixelRatio(), application->getScaleDivisor());
    se::ScriptEngine::getInstance()->evalString(script.c_str(), -1, nullptr, nullptr);
    // With the depth mask off, glClear would leave the depth buffer untouched.
    glDepthMask(GL_TRUE);
    return true;
}

void MainLoop::startMainLoop() {
    // Ends any earlier link first, so that two links never tick the same loop.
    stopMainLoop();
    std::weak_ptr<MainLoop> weakSelf = shared_from_this();
    _displayLink = host::DisplayLink::create([weakSelf](host::DisplayLink& link) {
        if (auto self = weakSelf.lock()) self->doCaller(link);
    });
    if (_systemVersion >= 10.0f) {
        _displayLink->setPreferredFramesPerSecond(_fps);
    } else {
        // Older systems take a number of screen refreshes per frame instead of a rate: 30 frames
        // per second gives an interval of 2.
        _displayLink->setFrameInterval(_fps != 0 ? 60 / _fps : 0);
    }
    _hasPreviousFrame = false;
    _displayLink->addToRunLoop(host::RunLoop::getMain());
}

void MainLoop::stopMainLoop() {
    if (!_displayLink) return;
    _displayLink->invalidate();
    _displayLink.reset();
}

// Restarts the link, so the next frame's dt is 0. This also starts a loop that was not running.
void MainLoop::setPreferredFPS(int32_t fps) {
    _fps = fps;
    startMainLoop();
}

void MainLoop::doCaller(host::DisplayLink& displayLink) {
    if (!_isAppActive) return;
    const std::shared_ptr<KiteEAGLView>& view = _application->getView();
    GLSurface* context = view ? view->getContext() : nullptr;
    if (context != nullptr) {
        // Another context may have become current since the last frame. Its pending commands are
        // flushed before the switch.
        if (!context->isCurrent()) {
            glFlush();
            context->makeCurrent();
        }
    }
    const auto frameStart = kite::host::SystemClock::steadyNow();
    // Stays 0 for the first frame after a start or a return to activity; otherwise 16667
    // microseconds become 0.016667 seconds.
    float dt = 0.0f;
    if (_hasPreviousFrame) {
        const auto between = std::chrono::duration_cast<std::chrono::microseconds>(frameStart - _previousFrameStart);
        dt = static_cast<float>(between.count()) / 1000000.0f;
    }
    _previousFrameStart = frameStart;
    _hasPreviousFrame = true;

    // Held for the frame: script may end the application or restart it from its tick.
    std::shared_ptr<MainLoop> keepAlive = shared_from_this();
    // Decided once, before script runs, so prepare and draw stay paired even if script changes the
    // setting during its tick.
    const bool renderThrough = _application->isRenderThrough() && _application->getRenderTexture() != nullptr;
    if (renderThrough) _application->getRenderTexture()->prepare();
    _scheduler->update(dt);
    EventDispatcher::dispatchTickEvent(dt);
    // Script may have ended the application during the tick, after which _application must not be
    // used.
    if (Application::getInstance() == nullptr) return;
    if (renderThrough) _application->getRenderTexture()->draw();
    if (view) view->swapBuffers();
    // Objects autoreleased during the frame stay alive until it has been presented.
    clearCurrentAutoreleasePool();
}

}  // namespace kite
