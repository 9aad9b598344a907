#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/math/Vec2.h"
#include "host/app/NotificationCenter.h"

namespace se {
class Object;
}

namespace kite {

namespace host {
class DisplayLink;
}

class Application;
class KiteEAGLView;
class Scheduler;

// The display-link main loop. Its first start brings the script side up (again, after
// a script-engine restart); then, once per display refresh while the application is
// active, it runs one frame: timers and posted functions, the script tick, presentation
// and the autorelease-pool clear.
class MainLoop : public std::enable_shared_from_this<MainLoop> {
public:
    explicit MainLoop(Application* application);
    ~MainLoop();
    MainLoop(const MainLoop&) = delete;
    MainLoop& operator=(const MainLoop&) = delete;

    void firstStart(const std::shared_ptr<KiteEAGLView>& view);
    void startMainLoop();
    void stopMainLoop();
    void setPreferredFPS(int32_t fps);
    void doCaller(host::DisplayLink& displayLink);
    void appDidBecomeActive();
    void appDidBecomeInactive();
    void statusBarOrientationChanged();

    int32_t getPreferredFPS() const { return _fps; }
    bool isAppActive() const { return _isAppActive; }
    bool isRunning() const { return _displayLink != nullptr; }
    const std::shared_ptr<host::DisplayLink>& getDisplayLink() const { return _displayLink; }

    // The start-up script that tells script the window's size in points.
    static std::string windowSizeScript(const Vec2& viewSize, int32_t devicePixelRatio, uint8_t scaleDivisor);

    // The reset of the graphics layer's GL state cache, which the first start runs once the
    // event dispatcher is set up again: the old script machine's GL objects are gone. The
    // graphics layer sits above the platform, so the application's assembly sets it.
    static void setGLStateCacheReset(void (*reset)());

private:
    static bool setWindowSize(se::Object* global);
    void postFirstStart(const std::shared_ptr<KiteEAGLView>& view);

    std::shared_ptr<host::DisplayLink> _displayLink;
    int32_t _fps = 60;
    float _systemVersion = 0.0f;
    bool _isAppActive = false;
    int32_t _lastRotation = 0;
    Application* _application;
    std::shared_ptr<Scheduler> _scheduler;
    std::vector<host::NotificationCenter::Token> _observers;

    // The start of the previous frame, to hand the scheduler the time between frames;
    // none before the first frame after a start or a return to the foreground.
    bool _hasPreviousFrame = false;
    std::chrono::steady_clock::time_point _previousFrameStart;
};

}  // namespace kite
