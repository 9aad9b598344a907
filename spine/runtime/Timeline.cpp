#include "spine/runtime/Timeline.h"

namespace spine {

Timeline::Timeline(StateRule rule) : _stateRule(rule) {}
Timeline::~Timeline() = default;

}  // namespace spine
