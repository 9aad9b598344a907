/*
 * Builds, owns and frees a single vertex effect, together with the interpolation a swirl needs.
 * Each public init clears the previous effect first, so pointers handed out earlier dangle after
 * another init, a clear or destruction.
 */
#include "spine/integration/VertexEffectDelegate.h"

#include "spine/runtime/JitterVertexEffect.h"
#include "spine/runtime/PowInterpolation.h"
#include "spine/runtime/PowOutInterpolation.h"
#include "spine/runtime/SwirlVertexEffect.h"

namespace spine {

VertexEffectDelegate::~VertexEffectDelegate() { clear(); }

void VertexEffectDelegate::clear() {
    // The swirl refers to its interpolation, but neither touches the other when deleted.
    delete _interpolation;
    // Nulling both pointers lets clear run again, as it does in the destructor, without a double
    // delete.
    _interpolation = nullptr;
    delete _vertexEffect;
    _vertexEffect = nullptr;
    _effectType = "none";
}

JitterVertexEffect* VertexEffectDelegate::initJitter(float jitterX, float jitterY) {
    clear();
    auto* jitter = new JitterVertexEffect(jitterX, jitterY);
    _vertexEffect = jitter;
    _effectType = "jitter";
    return jitter;
}

// Takes ownership of the interpolation and overwrites both pointers without freeing them, so
// callers must clear first.
SwirlVertexEffect* VertexEffectDelegate::initSwirl(float radius, Interpolation* interpolation) {
    _interpolation = interpolation;
    auto* swirl = new SwirlVertexEffect(radius, *interpolation);
    _vertexEffect = swirl;
    _effectType = "swirl";
    return swirl;
}

SwirlVertexEffect* VertexEffectDelegate::initSwirlWithPow(float radius, int power) {
    clear();
    return initSwirl(radius, new PowInterpolation(power));
}

SwirlVertexEffect* VertexEffectDelegate::initSwirlWithPowOut(float radius, int power) {
    clear();
    return initSwirl(radius, new PowOutInterpolation(power));
}

// Gives null when there is no effect or the current one is a swirl.
JitterVertexEffect* VertexEffectDelegate::getJitterVertexEffect() const {
    return dynamic_cast<JitterVertexEffect*>(_vertexEffect);
}

SwirlVertexEffect* VertexEffectDelegate::getSwirlVertexEffect() const {
    return dynamic_cast<SwirlVertexEffect*>(_vertexEffect);
}

}  // namespace spine
