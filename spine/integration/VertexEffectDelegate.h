#pragma once

#include "foundation/Ref.h"

#include <string>

namespace spine {

class Interpolation;
class JitterVertexEffect;
class SwirlVertexEffect;
class VertexEffect;

// Holds at most one vertex effect (and the interpolation a swirl uses) for the renderers
// it is handed to; script changes the effect's settings but never frees it.
class VertexEffectDelegate final : public kite::Ref {
public:
    VertexEffectDelegate() = default;
    ~VertexEffectDelegate() override;

    JitterVertexEffect* initJitter(float jitterX, float jitterY);
    SwirlVertexEffect* initSwirlWithPow(float radius, int power);
    SwirlVertexEffect* initSwirlWithPowOut(float radius, int power);
    void clear();

    VertexEffect* getVertexEffect() const { return _vertexEffect; }
    JitterVertexEffect* getJitterVertexEffect() const;
    SwirlVertexEffect* getSwirlVertexEffect() const;
    const std::string& getEffectType() const { return _effectType; }

private:
    SwirlVertexEffect* initSwirl(float radius, Interpolation* interpolation);

    VertexEffect* _vertexEffect = nullptr;
    Interpolation* _interpolation = nullptr;
    std::string _effectType = "none";
};

}  // namespace spine
