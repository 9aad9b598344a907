#include "spine/runtime/Timeline.h"

namespace spine {

Timeline::Timeline() = default;
Timeline::~Timeline() = default;

}  // namespace spine
