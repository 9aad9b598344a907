#include "spine/runtime/Timeline.h"

#include "spine/runtime/MathUtil.h"

namespace spine {

Timeline::Timeline(StateRule rule, DirectKind direct) : _stateRule(rule), _directKind(direct) {}
Timeline::~Timeline() = default;

void Timeline::applyExact(Skeleton& skeleton, float lastTime, double time, Vector<Event*>* events, float alpha,
                          MixBlend blend, MixDirection direction) {
    apply(skeleton, lastTime, MathUtil::floatBelow(time), events, alpha, blend, direction);
}

}  // namespace spine
