/*
 * Simulates one emitter's particles and writes them as quads into a mesh buffer shared with the
 * frame's other writers. Each render() places the emitter, emits by rate, moves the live
 * particles, drops the expired ones and gives the assembler the index range to draw. It does
 * nothing until a node with a custom assembler, an effect and eight texture coordinates are set.
 * After stop() the remaining particles live out their time; then the finished callback runs, and
 * render() stays idle until reset().
 */
#include "particle/ParticleSimulator.h"

#include "foundation/math/Mat4.h"
#include "foundation/math/Quaternion.h"
#include "middleware/MeshBuffer.h"
#include "middleware/MiddlewareManager.h"
#include "particle/ParticlePool.h"
#include "particle/ParticleRandom.h"
#include "renderer/core/EffectVariant.h"
#include "renderer/scene/CustomAssembler.h"
#include "renderer/scene/NodeProxy.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace kite {

namespace {
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;
// The longest step simulated per frame, about a thirtieth of a second: after a longer pause the
// effect falls behind instead of jumping ahead.
constexpr float kMaxFrameTime = 0.0333f;
constexpr int kVertexFormat = 5;
// Two floats of position, two of texture coordinates and one packed colour: five times 4 bytes.
constexpr size_t kVertexBytes = 20;
constexpr size_t kQuadVertexBytes = 4 * kVertexBytes;
constexpr size_t kQuadIndexBytes = 6 * sizeof(uint16_t);

// The variation works both ways: 10 with a variation of 2 gives 8 to 12. Each call takes the next
// random value, so reordering calls changes what a seeded run produces.
float varied(float value, float variation) { return value + variation * ParticleRandom::next(); }

using ChannelArray = std::array<float, 4>;

ChannelArray channelsOf(const Color4B& color) {
    return {static_cast<float>(color.r), static_cast<float>(color.g), static_cast<float>(color.b),
            static_cast<float>(color.a)};
}

float clampChannel(float value) { return std::min(std::max(value, 0.0f), 255.0f); }

float zAngleOf(const Quaternion& rotation) {
    Vec3 euler;
    Quaternion::toEuler(rotation, &euler);
    return euler.z;
}

// Red lands in the lowest byte: (255, 128, 0, 255) gives 0xFF0080FF. The channels must already be
// within 0..255, since the casts only cut off the fraction.
uint32_t packColor(const Color4F& color) {
    return static_cast<uint32_t>(color.r) | static_cast<uint32_t>(color.g) << 8 |
           static_cast<uint32_t>(color.b) << 16 | static_cast<uint32_t>(color.a) << 24;
}
}  // namespace

ParticleSimulator::~ParticleSimulator() {
    middleware::MiddlewareManager::getInstance()->removeMiddleware(this);
    if (_effect != nullptr) _effect->release();
    if (_nodeProxy != nullptr) _nodeProxy->release();
    freeParticles();
}

// Deletes the records outright, where reset() returns them to the pool; both are allowed, as a
// taken record belongs to the simulator.
void ParticleSimulator::freeParticles() {
    for (Particle* particle : _particles) delete particle;
    _particles.clear();
}

uint32_t ParticleSimulator::getRenderOrder() const {
    return _nodeProxy != nullptr ? _nodeProxy->getRenderOrder() : 0;
}

void ParticleSimulator::onEnable() { middleware::MiddlewareManager::getInstance()->addMiddleware(this); }

void ParticleSimulator::onDisable() { middleware::MiddlewareManager::getInstance()->removeMiddleware(this); }

void ParticleSimulator::bindNodeProxy(renderer::NodeProxy* node) {
    // Retained before the old one is released: if both are the same node, the other order could
    // free it in between.
    if (node != nullptr) node->retain();
    if (_nodeProxy != nullptr) _nodeProxy->release();
    _nodeProxy = node;
}

void ParticleSimulator::setEffect(renderer::EffectVariant* effect) {
    // Same order as in bindNodeProxy, for the same reason.
    if (effect != nullptr) effect->retain();
    if (_effect != nullptr) _effect->release();
    _effect = effect;
}

// Ends emission only. Live particles stay, and _stopped lets render() finish once they are gone.
void ParticleSimulator::stop() {
    _active = false;
    _stopped = true;
    _emitAccumulator = 0.0f;
}

void ParticleSimulator::reset() {
    _active = true;
    _stopped = false;
    _finished = false;
    _elapsed = 0.0f;
    _emitAccumulator = 0.0f;
    ParticlePool& pool = ParticlePool::getInstance();
    for (Particle* particle : _particles) pool.giveBack(particle);
    _particles.clear();
}

void ParticleSimulator::emitParticle(const Vec3& pos) {
    if (_particles.size() >= kMaxLiveParticles) return;
    Particle* particle = ParticlePool::getInstance().take();
    _particles.push_back(particle);

    // The floor keeps the divisions by the lifetime below finite, even when the variation brings
    // it to zero or less.
    particle->lifeLeft = std::max(varied(life, lifeVar), 0.001f);
    // Relative to the emitter; where the emitter stood is kept apart, in origin.
    particle->position.x = varied(_sourcePos.x, _posVar.x);
    particle->position.y = varied(_sourcePos.y, _posVar.y);

    const ChannelArray start = channelsOf(_startColor);
    const ChannelArray startVar = channelsOf(_startColorVar);
    const ChannelArray end = channelsOf(_endColor);
    const ChannelArray endVar = channelsOf(_endColorVar);
    float s[4];
    float e[4];
    for (int c = 0; c < 4; ++c) s[c] = std::trunc(clampChannel(varied(start[c], startVar[c])));
    for (int c = 0; c < 4; ++c) e[c] = clampChannel(varied(end[c], endVar[c]));
    const float lifeLeft = particle->lifeLeft;
    particle->color = Color4F(s[0], s[1], s[2], s[3]);
    // Change per second over the whole life: a channel going from 255 to 0 in 2 seconds gets
    // -127.5.
    particle->colorRate = Color4F((e[0] - s[0]) / lifeLeft, (e[1] - s[1]) / lifeLeft, (e[2] - s[2]) / lifeLeft,
                                  (e[3] - s[3]) / lifeLeft);

    particle->size = std::max(varied(startSize, startSizeVar), 0.0f);
    // An end size of -1 means the size stays as it started. Otherwise 10 growing to 30 in 2
    // seconds gives a rate of 10.
    particle->sizeRate =
        endSize == -1.0f ? 0.0f : (std::max(varied(endSize, endSizeVar), 0.0f) - particle->size) / lifeLeft;

    const float a0 = varied(startSpin, startSpinVar);
    const float a1 = varied(endSpin, endSpinVar);
    particle->rotation = a0;
    particle->rotationRate = (a1 - a0) / lifeLeft;

    particle->origin.x = pos.x;
    particle->origin.y = pos.y;

    // The sum and its variation are in degrees; both mode functions get radians.
    const float theta = varied(angle + _emitterAngle, angleVar) * kDegToRad;
    if (emitterMode != 0) {
        initRadiusMode(particle, theta);
    } else {
        initGravityMode(particle, theta);
    }
}

void ParticleSimulator::initRadiusMode(Particle* particle, float theta) {
    particle->orbitRadius = varied(startRadius, startRadiusVar);
    // As with the end size, -1 keeps the radius constant. Radii are not clamped at zero as sizes
    // are.
    particle->orbitRadiusRate =
        endRadius == -1.0f ? 0.0f : (varied(endRadius, endRadiusVar) - particle->orbitRadius) / particle->lifeLeft;
    particle->orbitAngle = theta;
    particle->orbitSpeed = varied(rotatePerS, rotatePerSVar) * kDegToRad;
}

void ParticleSimulator::initGravityMode(Particle* particle, float theta) {
    const float s = varied(speed, speedVar);
    // 90 degrees at speed 100 gives a velocity of about (0, 100).
    particle->velocity = Vec3(std::cos(theta) * s, std::sin(theta) * s, 0.0f);
    particle->radialAccel = varied(radialAccel, radialAccelVar);
    particle->tangentialAccel = varied(tangentialAccel, tangentialAccelVar);
    // Replaces the start spin, so this has to run after emitParticle has set it. The sign is
    // turned because a positive rotation is clockwise: a particle heading along +y gets -90.
    if (rotationIsDir) particle->rotation = std::atan2(particle->velocity.y, particle->velocity.x) * -kRadToDeg;
}

renderer::CustomAssembler* ParticleSimulator::prepareAssembler() const {
    // Eight values are four corners with two coordinates each, all of which writeQuad reads.
    if (_nodeProxy == nullptr || _effect == nullptr || _uvs.size() != 8) return nullptr;
    // Other assemblers keep their own geometry; ours would be drawn with theirs.
    auto* assembler = dynamic_cast<renderer::CustomAssembler*>(_nodeProxy->getAssembler());
    if (assembler == nullptr) return nullptr;
    assembler->reset();
    assembler->updateEffect(0, _effect);
    return assembler;
}

ParticleSimulator::Origin ParticleSimulator::placeEmitter(renderer::CustomAssembler* assembler) {
    Quaternion rotation;
    // World space: vertices are final positions and no model matrix is used, so particles already
    // emitted stay put when the node moves.
    if (positionType == 0) {
        const Mat4& world = _nodeProxy->getWorldMatrix();
        _nodeProxy->getWorldRotation(&rotation);
        _emitterAngle = zAngleOf(rotation);
        assembler->setUseModel(false);
        return Origin{world.m[12], world.m[13]};
    }
    // Parent space: particles follow the parent's movement but not the node's own. A node without
    // a parent uses the identity.
    if (positionType == 1) {
        Vec3 local;
        _nodeProxy->getPosition(&local);
        _nodeProxy->getRotation(&rotation);
        _emitterAngle = zAngleOf(rotation);
        assembler->setUseModel(true);
        renderer::NodeProxy* parent = _nodeProxy->getParent();
        assembler->setCustomWorldMatrix(parent != nullptr ? parent->getWorldMatrix() : Mat4::IDENTITY);
        return Origin{local.x, local.y};
    }
    // The node's own space: the model matrix already carries its position and rotation, so neither
    // is added to the particles.
    _emitterAngle = 0.0f;
    assembler->setUseModel(true);
    assembler->clearCustomWorldMatrix();
    return Origin{};
}

void ParticleSimulator::emitByRate(float dt, const Origin& origin) {
    // A negative rate would make every accumulated time exceed its interval.
    if (emissionRate > 0.0f) {
        const uint64_t limit = std::min<uint64_t>(totalParticles, kMaxLiveParticles);
        // Time is saved up only while there is room, so an emitter that stays full does not
        // release a burst later.
        if (_particles.size() < limit) {
            const float interval = 1.0f / emissionRate;
            _emitAccumulator += dt;
            const Vec3 pos(origin.x, origin.y, 0.0f);
            // At 100 per second the interval is 0.01: a step of 0.0333 emits three particles and
            // carries about 0.0033 over to the next frame.
            while (_emitAccumulator > interval) {
                emitParticle(pos);
                _emitAccumulator -= interval;
                if (_particles.size() >= limit) break;
            }
        }
    }
    _elapsed += dt;
    // A duration of -1 never ends. Nothing is stopped here: the callback runs again on each later
    // frame for as long as emission goes on.
    if (duration != -1.0f && duration < _elapsed) callKeepingAlive(_stopCallback);
}

// Moves one particle by dt. False means its life is over; the caller then has to remove it, and
// its other fields have not been moved.
bool ParticleSimulator::advance(Particle* particle, float dt) const {
    particle->lifeLeft -= dt;
    if (particle->lifeLeft <= 0.0f) return false;
    if (emitterMode != 0) {
        particle->orbitAngle += dt * particle->orbitSpeed;
        particle->orbitRadius += dt * particle->orbitRadiusRate;
        // The minus signs put the particle opposite its angle: angle 0 with radius 50 gives x =
        // -50.
        particle->position.x = -std::cos(particle->orbitAngle) * particle->orbitRadius;
        particle->position.y = -std::sin(particle->orbitAngle) * particle->orbitRadius;
    } else {
        Vec3 radial;
        // At the exact centre there is no outward direction to normalize.
        if (particle->position.x != 0.0f || particle->position.y != 0.0f) {
            radial = particle->position;
            radial.normalize();
        }
        // Built while radial still has unit length, before its own acceleration scales it. It is a
        // quarter turn counter-clockwise: (1, 0) gives (0, 1).
        Vec3 tangential(-radial.y, radial.x, radial.z);
        tangential *= particle->tangentialAccel;
        radial *= particle->radialAccel;
        // Velocity is updated first and the position uses the new value; swapping the two lines
        // would change the paths.
        particle->velocity += (radial + tangential + _gravity) * dt;
        particle->position += particle->velocity * dt;
    }
    Color4F& color = particle->color;
    const Color4F& rate = particle->colorRate;
    // Clamping at each step keeps the channels in the range packColor needs.
    color = Color4F(clampChannel(color.r + rate.r * dt), clampChannel(color.g + rate.g * dt),
                    clampChannel(color.b + rate.b * dt), clampChannel(color.a + rate.a * dt));
    particle->size = std::max(particle->size + particle->sizeRate * dt, 0.0f);
    particle->rotation += particle->rotationRate * dt;
    return true;
}

void ParticleSimulator::writeQuad(const Particle& particle, uint8_t* vertices, uint16_t* indices,
                                  uint16_t base) const {
    float px = particle.position.x;
    float py = particle.position.y;
    // Adds the emitter's place at the moment of emission, not its present one, so a moving emitter
    // leaves a trail.
    if (positionType != 2) {
        px += particle.origin.x;
        py += particle.origin.y;
    }
    float width = particle.size;
    float height = particle.size;
    // The longer side is the particle's size: size 10 is drawn 10 by 5 for a ratio of 2, and 5 by
    // 10 for 0.5.
    if (aspectRatio > 1.0f) {
        height = particle.size / aspectRatio;
    } else {
        width = particle.size * aspectRatio;
    }
    // A positive rotation turns the quad clockwise.
    const float rho = particle.rotation * -kDegToRad;
    const double c = std::cos(rho);
    const double s = std::sin(rho);
    const double hw = static_cast<double>(width) / 2;
    const double hh = static_cast<double>(height) / 2;
    // With y pointing up: lower left, lower right, upper left, upper right. The pairs in _uvs are
    // matched in this order, and the indices below depend on it.
    const double corners[4][2] = {{-hw, -hh}, {hw, -hh}, {-hw, hh}, {hw, hh}};
    const uint32_t color = packColor(particle.color);
    for (int k = 0; k < 4; ++k) {
        const double cx = corners[k][0];
        const double cy = corners[k][1];
        const float vertex[4] = {static_cast<float>(cx * c - cy * s + px), static_cast<float>(cx * s + cy * c + py),
                                 _uvs[2 * k], _uvs[2 * k + 1]};
        std::memcpy(vertices + k * kVertexBytes, vertex, sizeof(vertex));
        std::memcpy(vertices + k * kVertexBytes + sizeof(vertex), &color, sizeof(color));
    }
    // Two triangles, 0-1-2 and 1-3-2, which share the edge 1-2 and wind the same way.
    const uint16_t quad[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                              static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 3),
                              static_cast<uint16_t>(base + 2)};
    std::memcpy(indices, quad, sizeof(quad));
}

// Fills the gap with the last particle instead of shifting the rest: quick, but the order changes,
// and the caller must look at the same index again.
void ParticleSimulator::killAt(size_t index) {
    ParticlePool::getInstance().giveBack(_particles[index]);
    _particles[index] = _particles.back();
    _particles.pop_back();
}

size_t ParticleSimulator::writeParticles(float dt, middleware::IOBuffer* vb, middleware::IOBuffer* ib) {
    const size_t count = _particles.size();
    // Decided once for all particles, before any expire. Without room no quad is written, but the
    // simulation still advances.
    const bool fits = vb->getCurPos() + kQuadVertexBytes * count <= vb->getCapacity() &&
                      ib->getCurPos() + kQuadIndexBytes * count <= ib->getCapacity();
    uint8_t* vertices = vb->getBuffer() + vb->getCurPos();
    auto* indices = reinterpret_cast<uint16_t*>(ib->getBuffer() + ib->getCurPos());
    // Indices count from the start of the buffer: with 320 bytes already written, this simulator's
    // first vertex is number 16.
    uint16_t base = static_cast<uint16_t>(vb->getCurPos() / kVertexBytes);
    size_t written = 0;
    size_t i = 0;
    while (i < _particles.size()) {
        if (!advance(_particles[i], dt)) {
            // The index stays, because another particle may now be in this place.
            killAt(i);
            continue;
        }
        if (fits) {
            writeQuad(*_particles[i], vertices + written * kQuadVertexBytes, indices + written * 6, base);
            base = static_cast<uint16_t>(base + 4);
            ++written;
        }
        ++i;
    }
    // Claims only what was written, so the next writer continues directly behind the last quad.
    vb->move(written * kQuadVertexBytes);
    ib->move(written * kQuadIndexBytes);
    return written;
}

void ParticleSimulator::render(float dt) {
    if (_finished) return;
    renderer::CustomAssembler* assembler = prepareAssembler();
    if (assembler == nullptr) return;
    middleware::MiddlewareManager* manager = middleware::MiddlewareManager::getInstance();
    if (!manager->isRendering()) return;
    middleware::MeshBuffer* mesh = manager->getMeshBuffer(kVertexFormat);
    // Comes before emission, which uses both the origin and the emitter angle set here.
    const Origin origin = placeEmitter(assembler);
    dt = std::min(dt, kMaxFrameTime);
    if (_active && emissionRate != 0.0f) emitByRate(dt, origin);

    middleware::IOBuffer& vb = mesh->getVB();
    middleware::IOBuffer& ib = mesh->getIB();
    // Taken after emission so that new particles are included; it is an upper limit, as some may
    // expire while being written.
    const size_t count = _particles.size();
    // Earlier writers of this frame stay in the buffers when they grow.
    vb.checkSpace(kQuadVertexBytes * count, true);
    ib.checkSpace(kQuadIndexBytes * count, true);
    const size_t firstIndexByte = ib.getCurPos();
    const size_t written = writeParticles(dt, &vb, &ib);
    const size_t page = mesh->getBufferPos();
    assembler->updateIABuffer(0, mesh->getGLVB(page), mesh->getGLIB(page));
    // Indices are two bytes each and six make a quad: a start at byte 240 is index 120, and ten
    // quads give a count of 60.
    assembler->updateIARange(0, static_cast<int32_t>(firstIndexByte / 2), static_cast<int32_t>(6 * written));

    if (_particles.empty() && !_active && _stopped) {
        // Set before the callback runs; afterwards it would undo a reset() made from inside it.
        _finished = true;
        callKeepingAlive(_finishedCallback);
    }
}

void ParticleSimulator::callKeepingAlive(const Callback& callback) {
    if (!callback) return;
    // The extra reference lasts until the autorelease pool drains, so render() can go on using its
    // members even if the callback drops the last other reference.
    retain();
    autorelease();
    // The callback may replace itself while it runs.
    Callback running = callback;
    running();
}

}  // namespace kite
