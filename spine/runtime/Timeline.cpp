/*
 * Stores a timeline's two dispatch tags and gives applyExact a default that drops the exact time
 * and forwards to apply.
 */
#include "spine/runtime/Timeline.h"

namespace spine {

Timeline::Timeline(StateRule rule, DirectKind direct) : _stateRule(rule), _directKind(direct) {}
Timeline::~Timeline() = default;

void Timeline::applyExact(Skeleton& skeleton, float lastTime, float time, double, Vector<Event*>* events, float alpha,
                          MixBlend blend, MixDirection direction) {
    apply(skeleton, lastTime, time, events, alpha, blend, direction);
}

}  // namespace spine
