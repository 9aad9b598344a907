/*
 * Returns a track entry to its defaults for reuse and maps its running track time to a time inside
 * the animation. The mapping is done in double and rounded down to float at the end.
 */
#include "spine/runtime/TrackEntry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "spine/runtime/MathUtil.h"

namespace spine {

TrackEntry::TrackEntry() : _totalAlpha(NAN) { reset(); }

TrackEntry::~TrackEntry() = default;

void TrackEntry::reset() {
    _animation = nullptr;
    _next = _mixingFrom = _mixingTo = nullptr;
    _trackIndex = 0;
    _loop = _holdPrevious = false;
    _eventThreshold = _attachmentThreshold = _drawOrderThreshold = 0;
    _animationStart = _animationEnd = 0;
    _animationLast = _nextAnimationLast = -1;
    _delay = _trackTime = 0;
    _trackLast = _nextTrackLast = -1;
    _trackEnd = FLT_MAX;
    _timeScale = 1;
    _alpha = 1;
    _mixTime = _mixDuration = 0;
    _interruptAlpha = 1;
    _mixBlend = MixBlend_Replace;
    _timelineMode.clear();
    _timelineHoldMix.clear();
    _timelinesRotation.clear();
    _listener = nullptr;
    setRendererObject(nullptr);
}

double TrackEntry::getAnimationTimeExact() const {
    if (_loop) {
        double duration = _animationEnd - _animationStart;
        // A looped animation of no length has nothing to wrap by, so it stays at its start.
        if (duration == 0) return _animationStart;
        // With a range of 1 to 3 and a track time of 5, the remainder by 2 is 1, giving time 2.
        return MathUtil::loopRemainder(_trackTime, duration) + _animationStart;
    }
    // Without looping the same entry would reach 6 and is held at the end, 3.
    return std::min(_trackTime + _animationStart, _animationEnd);
}

float TrackEntry::getAnimationTime() { return MathUtil::floatBelow(getAnimationTimeExact()); }

}  // namespace spine
