/*
 * Shifts each vertex by random offsets drawn separately for x and y. Texture coordinates and
 * colours stay unchanged, and begin and end have nothing to do.
 */
#include "spine/runtime/JitterVertexEffect.h"

#include "spine/runtime/MathUtil.h"

namespace spine {

JitterVertexEffect::JitterVertexEffect(float jitterX, float jitterY) : _jitterX(jitterX), _jitterY(jitterY) {}

void JitterVertexEffect::begin(Skeleton&) {}

void JitterVertexEffect::transform(float& x, float& y, float&, float&, Color&, Color&) {
    x += MathUtil::randomTriangular(-_jitterX, _jitterX);
    y += MathUtil::randomTriangular(-_jitterY, _jitterY);
}

void JitterVertexEffect::end() {}

}  // namespace spine
