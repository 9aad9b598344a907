/*
 * Holds the settings, run state and live particles of one effect and declares the steps that turn
 * them into quads. The empty update leaves render as the sole place where time passes, so a frame
 * that isn't rendered doesn't move the particles. The inline setters and the public fields just
 * store values, while the live particles sit in one vector of raw pointers whose size is the
 * particle count.
 */
#pragma once

#include "foundation/Ref.h"
#include "foundation/math/Color4B.h"
#include "foundation/math/Vec3.h"
#include "middleware/IMiddleware.h"
#include "particle/Particle.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace kite {

namespace renderer {
// These types appear here just as pointers, so forward declarations are enough; a member held by
// value would need the full header.
class CustomAssembler;
class EffectVariant;
class NodeProxy;
}  // namespace renderer

namespace middleware {
class IOBuffer;
}  // namespace middleware

// Emits, moves and draws the particles of one effect on the processor; all of its
// work, the callbacks included, happens in render, inside the middleware render pass.
class ParticleSimulator : public middleware::IMiddleware, public Ref {
public:
    using Callback = std::function<void()>;

    // One page of 16-bit indices holds the quads of this many particles.
    static constexpr size_t kMaxLiveParticles = 16383;

    ParticleSimulator() = default;
    ~ParticleSimulator() override;
    // A member-wise copy would leave two simulators pointing at the same particles, so copying is
    // ruled out.
    ParticleSimulator(const ParticleSimulator&) = delete;
    ParticleSimulator& operator=(const ParticleSimulator&) = delete;

    void update(float dt) override {}
    void render(float dt) override;
    uint32_t getRenderOrder() const override;

    void onEnable();
    void onDisable();
    void bindNodeProxy(renderer::NodeProxy* node);
    void setEffect(renderer::EffectVariant* effect);
    // Copies the list, so the caller may change or free its own afterwards.
    void updateUVs(const std::vector<float>& uvs) { _uvs = uvs; }
    void setGravity(float x, float y, float z) { _gravity.set(x, y, z); }
    void setSourcePos(float x, float y, float z) { _sourcePos.set(x, y, z); }
    void setPosVar(float x, float y, float z) { _posVar.set(x, y, z); }
    void setStartColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { _startColor = Color4B(r, g, b, a); }
    void setStartColorVar(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { _startColorVar = Color4B(r, g, b, a); }
    void setEndColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { _endColor = Color4B(r, g, b, a); }
    void setEndColorVar(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { _endColorVar = Color4B(r, g, b, a); }
    void setFinishedCallback(Callback callback) { _finishedCallback = std::move(callback); }
    void setStopCallback(Callback callback) { _stopCallback = std::move(callback); }
    // Returns an empty function until a callback is set. Calling an empty std::function throws
    // std::bad_function_call, so test it first.
    const Callback& getFinishedCallback() const { return _finishedCallback; }
    const Callback& getStopCallback() const { return _stopCallback; }

    // Ignores active and totalParticles, but not the live-particle bound.
    void emitParticle(const Vec3& pos);
    void stop();
    void reset();
    bool active() const { return _active; }
    uint32_t getParticleCount() const { return static_cast<uint32_t>(_particles.size()); }
    const Color4B& getStartColor() const { return _startColor; }

    // Emitter properties, read and written directly by the script binding.
    int32_t positionType = 0;
    // No code runs when one of these fields is written, so a value derived from them goes stale
    // unless it is worked out again after a change.
    float emissionRate = 0.0f;
    uint64_t totalParticles = 0;
    float duration = -1.0f;
    int32_t emitterMode = 0;
    float life = 0.0f;
    float lifeVar = 0.0f;
    float startSize = 0.0f;
    float startSizeVar = 0.0f;
    float endSize = 0.0f;
    float endSizeVar = 0.0f;
    float startSpin = 0.0f;
    float startSpinVar = 0.0f;
    float endSpin = 0.0f;
    float endSpinVar = 0.0f;
    float angle = 0.0f;
    float angleVar = 0.0f;
    float speed = 0.0f;
    float speedVar = 0.0f;
    float radialAccel = 0.0f;
    float radialAccelVar = 0.0f;
    float tangentialAccel = 0.0f;
    float tangentialAccelVar = 0.0f;
    bool rotationIsDir = false;
    float startRadius = 0.0f;
    float startRadiusVar = 0.0f;
    float endRadius = 0.0f;
    float endRadiusVar = 0.0f;
    float rotatePerS = 0.0f;
    float rotatePerSVar = 0.0f;
    float aspectRatio = 1.0f;

private:
    // The type placeEmitter returns and emitByRate takes. It has no z, although _sourcePos does.
    struct Origin {
        float x = 0.0f;
        float y = 0.0f;
    };

    renderer::CustomAssembler* prepareAssembler() const;
    Origin placeEmitter(renderer::CustomAssembler* assembler);
    void emitByRate(float dt, const Origin& origin);
    void initGravityMode(Particle* particle, float theta);
    void initRadiusMode(Particle* particle, float theta);
    // Advances the particle; false when it died.
    bool advance(Particle* particle, float dt) const;
    // The base is 16 bits wide. At four vertices a quad, kMaxLiveParticles gives 16383 * 4 = 65532
    // vertices, so the last quad starts at 65528 and its highest index, 65531, still fits.
    void writeQuad(const Particle& particle, uint8_t* vertices, uint16_t* indices, uint16_t base) const;
    size_t writeParticles(float dt, middleware::IOBuffer* vb, middleware::IOBuffer* ib);
    void killAt(size_t index);
    void freeParticles();
    // Keeps the simulator alive for the rest of the frame, whatever the callback drops.
    void callKeepingAlive(const Callback& callback);

    // Clearing the vector drops the pointers but not the particles behind them, so whatever
    // removes an entry must also dispose of its particle.
    std::vector<Particle*> _particles;
    // None of the inline setters touches the run state from here to _emitterAngle, so changing a
    // setting through them doesn't restart a running effect.
    bool _active = false;
    bool _stopped = false;
    bool _finished = false;
    float _elapsed = 0.0f;
    float _emitAccumulator = 0.0f;
    float _emitterAngle = 0.0f;
    Callback _finishedCallback;
    Callback _stopCallback;
    // A raw pointer, like _effect: the type itself holds no reference, so the lifetime has to be
    // managed by hand.
    renderer::NodeProxy* _nodeProxy = nullptr;
    std::vector<float> _uvs;
    renderer::EffectVariant* _effect = nullptr;
    Vec3 _gravity;
    Vec3 _sourcePos;
    Vec3 _posVar;
    Color4B _startColor{0, 0, 0, 255};
    // Starts at the full byte range, unlike the float variances above, which start at 0. Leaving
    // it unset is therefore not the same as asking for no variation.
    Color4B _startColorVar{255, 255, 255, 255};
    Color4B _endColor{0, 0, 0, 255};
    Color4B _endColorVar{255, 255, 255, 255};
};

}  // namespace kite
