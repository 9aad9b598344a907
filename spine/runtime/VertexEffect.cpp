/*
 * Defines the empty constructor and destructor that vertex effects share.
 */
#include "spine/runtime/VertexEffect.h"

namespace spine {

VertexEffect::VertexEffect() = default;
VertexEffect::~VertexEffect() = default;

}  // namespace spine
