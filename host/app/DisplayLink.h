#pragma once

#include <functional>
#include <memory>

#include "host/app/RunLoop.h"

namespace kite {
namespace host {

// A timer tied to the screen's refresh. It calls its target on every refresh, or on
// every n-th one: n is the frame interval when one was set, else the refresh rate over
// the preferred rate (rounded, at least 1). A preferred rate of 0 means the screen's own.
class DisplayLink : public RefreshTarget, public std::enable_shared_from_this<DisplayLink> {
public:
    using Target = std::function<void(DisplayLink&)>;

    static std::shared_ptr<DisplayLink> create(Target target);

    void setPreferredFramesPerSecond(int framesPerSecond);
    int getPreferredFramesPerSecond() const { return _preferredFramesPerSecond; }
    void setFrameInterval(int interval);
    int getFrameInterval() const { return _frameInterval; }

    void addToRunLoop(RunLoop& loop);
    // Removes the link from its run loop for good; the target is never called again.
    void invalidate();
    bool isValid() const { return _valid; }

    // The time of the refresh being handled.
    RunLoop::Clock::time_point getTimestamp() const { return _timestamp; }

    void onRefresh(RunLoop& loop, RunLoop::Clock::time_point when) override;

private:
    explicit DisplayLink(Target target);
    int refreshesPerCall(const RunLoop& loop) const;

    Target _target;
    RunLoop* _loop = nullptr;
    int _preferredFramesPerSecond = 0;
    int _frameInterval = 0;
    int _skipped = 0;
    bool _valid = true;
    RunLoop::Clock::time_point _timestamp{};
};

}  // namespace host
}  // namespace kite
