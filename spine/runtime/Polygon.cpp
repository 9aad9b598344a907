#include "spine/runtime/Polygon.h"

namespace spine {

Polygon::Polygon() : _count(0) {}
Polygon::~Polygon() = default;

}  // namespace spine
