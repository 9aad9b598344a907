#include "spine/runtime/Timeline.h"

namespace spine {

Timeline::Timeline(StateRule rule, DirectKind direct) : _stateRule(rule), _directKind(direct) {}
Timeline::~Timeline() = default;

}  // namespace spine
