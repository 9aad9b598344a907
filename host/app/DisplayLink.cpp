/*
 * Calls a target on a run loop's refreshes, skipping some to reach a lower rate. Frame interval
 * and preferred rate exclude each other: setting one clears the other.
 */
#include "host/app/DisplayLink.h"

#include <algorithm>
#include <cmath>

namespace kite {
namespace host {

// Shared from the start, as addToRunLoop needs shared_from_this.
std::shared_ptr<DisplayLink> DisplayLink::create(Target target) {
    return std::shared_ptr<DisplayLink>(new DisplayLink(std::move(target)));
}

DisplayLink::DisplayLink(Target target) : _target(std::move(target)) {}

void DisplayLink::setPreferredFramesPerSecond(int framesPerSecond) {
    _preferredFramesPerSecond = std::max(0, framesPerSecond);
    _frameInterval = 0;
}

void DisplayLink::setFrameInterval(int interval) {
    _frameInterval = std::max(0, interval);
    _preferredFramesPerSecond = 0;
}

void DisplayLink::addToRunLoop(RunLoop& loop) {
    if (!_valid) return;
    _loop = &loop;
    loop.addRefreshTarget(shared_from_this());
}

void DisplayLink::invalidate() {
    // Cleared first, so a refresh that still arrives does nothing.
    _valid = false;
    if (_loop != nullptr) _loop->removeRefreshTarget(this);
    _loop = nullptr;
}

int DisplayLink::refreshesPerCall(const RunLoop& loop) const {
    if (_frameInterval > 0) return _frameInterval;
    const int rate = loop.getRefreshRate();
    if (_preferredFramesPerSecond <= 0 || rate <= 0 || _preferredFramesPerSecond >= rate) return 1;
    // At 60 refreshes, a preferred 25 gives 2.4, rounded to 2, so the target runs 30 times a
    // second.
    return std::max(1, static_cast<int>(std::lround(static_cast<double>(rate) / _preferredFramesPerSecond)));
}

void DisplayLink::onRefresh(RunLoop& loop, RunLoop::Clock::time_point when) {
    if (!_valid) return;
    // With 2 refreshes per call, the first is skipped and the second calls the target.
    if (++_skipped < refreshesPerCall(loop)) return;
    _skipped = 0;
    _timestamp = when;
    _target(*this);
}

}  // namespace host
}  // namespace kite
