// The bytes of a frame: one particle emitted and advanced by a frame with a set seed
// equals the quad worked out here from the emitter's settings, for each emitter mode,
// position type, aspect ratio and the special end values; and several writers share
// the mesh buffer without losing each other's vertices.
#include "ParticleTestSupport.h"

#include "foundation/math/Mat4.h"
#include "particle/ParticleRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>

namespace kite {
namespace test {
namespace {

// The simulator's ParticleRandom and the generator in ExpectedParticle both start from this seed,
// so the two must draw the same numbers in the same order for the bytes to agree.
constexpr uint32_t kSeed = 20240611;
// Rate 40 at 0.03 s emits exactly one particle in the first frame.
constexpr float kFrame = 0.03f;

using Rgba = std::array<float, 4>;

// One set of settings feeds both the simulator, through configure, and ExpectedParticle. Nearly
// all variations are non-zero, so a draw that is skipped or taken out of order changes the result.
struct Emitter {
    float life = 1.0f, lifeVar = 0.2f;
    Vec3 gravity{0, -50, 0}, sourcePos{3, 4, 0}, posVar{1, 2, 0};
    Rgba startColor{100, 150, 200, 255}, startColorVar{20, 20, 20, 0};
    Rgba endColor{0, 50, 250, 128}, endColorVar{10, 10, 10, 10};
    float startSize = 10, startSizeVar = 2, endSize = 20, endSizeVar = 3;
    float startSpin = 30, startSpinVar = 10, endSpin = 90, endSpinVar = 5;
    float angle = 45, angleVar = 10, speed = 100, speedVar = 20;
    float radialAccel = 10, radialAccelVar = 5, tangentialAccel = 7, tangentialAccelVar = 3;
    bool rotationIsDir = false;
    int32_t emitterMode = 0;
    float startRadius = 50, startRadiusVar = 5, endRadius = 10, endRadiusVar = 2;
    float rotatePerS = 90, rotatePerSVar = 10;
    float aspectRatio = 1;
    int32_t positionType = 2;
};

// Drops the fraction, so 199.9 becomes 199. The value must already lie within 0 to 255, since
// converting a float that does not fit the type is undefined.
uint8_t byteOf(float value) { return static_cast<uint8_t>(value); }

void configure(ParticleSimulator* s, const Emitter& e) {
    s->life = e.life, s->lifeVar = e.lifeVar;
    s->setGravity(e.gravity.x, e.gravity.y, e.gravity.z);
    s->setSourcePos(e.sourcePos.x, e.sourcePos.y, e.sourcePos.z);
    s->setPosVar(e.posVar.x, e.posVar.y, e.posVar.z);
    auto bytes = [](const Rgba& c, const std::function<void(uint8_t, uint8_t, uint8_t, uint8_t)>& set) {
        set(byteOf(c[0]), byteOf(c[1]), byteOf(c[2]), byteOf(c[3]));
    };
    bytes(e.startColor, [s](uint8_t r, uint8_t g, uint8_t b, uint8_t a) { s->setStartColor(r, g, b, a); });
    bytes(e.startColorVar, [s](uint8_t r, uint8_t g, uint8_t b, uint8_t a) { s->setStartColorVar(r, g, b, a); });
    bytes(e.endColor, [s](uint8_t r, uint8_t g, uint8_t b, uint8_t a) { s->setEndColor(r, g, b, a); });
    bytes(e.endColorVar, [s](uint8_t r, uint8_t g, uint8_t b, uint8_t a) { s->setEndColorVar(r, g, b, a); });
    s->startSize = e.startSize, s->startSizeVar = e.startSizeVar, s->endSize = e.endSize, s->endSizeVar = e.endSizeVar;
    s->startSpin = e.startSpin, s->startSpinVar = e.startSpinVar, s->endSpin = e.endSpin, s->endSpinVar = e.endSpinVar;
    s->angle = e.angle, s->angleVar = e.angleVar, s->speed = e.speed, s->speedVar = e.speedVar;
    s->radialAccel = e.radialAccel, s->radialAccelVar = e.radialAccelVar;
    s->tangentialAccel = e.tangentialAccel, s->tangentialAccelVar = e.tangentialAccelVar;
    s->rotationIsDir = e.rotationIsDir;
    s->emitterMode = e.emitterMode;
    s->startRadius = e.startRadius, s->startRadiusVar = e.startRadiusVar;
    s->endRadius = e.endRadius, s->endRadiusVar = e.endRadiusVar;
    s->rotatePerS = e.rotatePerS, s->rotatePerSVar = e.rotatePerSVar;
    s->aspectRatio = e.aspectRatio;
    s->positionType = e.positionType;
    // A rate of 40 gives an interval of 0.025 s, which the 0.03 s frame passes once.
    s->emissionRate = 40;
    s->totalParticles = 1;
}

// The particle worked out by hand from the documented draws and steps.
class ExpectedParticle {
public:
    ExpectedParticle(const Emitter& e, float originX, float originY, float emitterAngle) : _e(e), _random(kSeed) {
        born(originX, originY, emitterAngle);
    }

    void advance(float dt) {
        if (_e.emitterMode != 0) {
            _orbitAngle += dt * _orbitSpeed;
            _orbitRadius += dt * _orbitRadiusRate;
            // The position is set from the orbit and not added to, so the source position drawn at
            // birth has no effect in this mode. The signs put angle 0 on the negative x side:
            // radius 50 gives (-50, 0).
            _x = -std::cos(_orbitAngle) * _orbitRadius;
            _y = -std::sin(_orbitAngle) * _orbitRadius;
        } else {
            float rx = 0, ry = 0;
            const float length = std::sqrt(_x * _x + _y * _y);
            // A particle exactly at (0, 0) has no direction; the zero vector kept here avoids 0 /
            // 0, which would turn the position into NaN.
            if (_x != 0 || _y != 0) rx = _x / length, ry = _y / length;
            // Radial acceleration acts along (rx, ry) and tangential along (-ry, rx), a quarter
            // turn counterclockwise. For a particle at (5, 0) with radial 10, tangential 7 and
            // gravity (0, -50) this gives (10, -43).
            const float ax = rx * _radial - ry * _tangential + _e.gravity.x;
            const float ay = ry * _radial + rx * _tangential + _e.gravity.y;
            // Velocity is updated first and the position uses the new value; the other order would
            // give different bytes.
            _vx += ax * dt, _vy += ay * dt;
            _x += _vx * dt, _y += _vy * dt;
        }
        for (int c = 0; c < 4; ++c) _color[c] = std::min(std::max(_color[c] + _colorRate[c] * dt, 0.0f), 255.0f);
        _size = std::max(_size + _sizeRate * dt, 0.0f);
        _rotation += _rotationRate * dt;
    }

    // Writes four vertices of 20 bytes: x, y, u and v as floats, then four colour bytes, 80 bytes
    // in all. uvs must hold at least eight values.
    std::vector<uint8_t> quadBytes(const std::vector<float>& uvs) const {
        const float px = _e.positionType == 2 ? _x : _x + _originX;
        const float py = _e.positionType == 2 ? _y : _y + _originY;
        // The longer side equals _size: size 10 gives 10 by 5 at ratio 2, and 5 by 10 at ratio
        // 0.5.
        const float w = _e.aspectRatio > 1 ? _size : _size * _e.aspectRatio;
        const float h = _e.aspectRatio > 1 ? _size / _e.aspectRatio : _size;
        // The rotation counts clockwise in degrees, so it is negated for the counterclockwise
        // formula below: 90 turns the offset (1, 0) into (0, -1).
        const float rho = -_rotation * 0.017453292f;
        // Sine and cosine are computed as floats and then widened, so the corner sums round to
        // float once, in the final cast. The test compares bytes, so moving a rounding step can
        // break it.
        const double c = std::cos(rho), s = std::sin(rho);
        const double corners[4][2] = {{-w / 2.0, -h / 2.0}, {w / 2.0, -h / 2.0}, {-w / 2.0, h / 2.0}, {w / 2.0, h / 2.0}};
        std::vector<uint8_t> out;
        for (int k = 0; k < 4; ++k) {
            const float floats[4] = {float(corners[k][0] * c - corners[k][1] * s + px),
                                     float(corners[k][0] * s + corners[k][1] * c + py), uvs[2 * k], uvs[2 * k + 1]};
            const uint8_t colour[4] = {byteOf(_color[0]), byteOf(_color[1]), byteOf(_color[2]), byteOf(_color[3])};
            const auto* f = reinterpret_cast<const uint8_t*>(floats);
            out.insert(out.end(), f, f + sizeof(floats));
            out.insert(out.end(), colour, colour + 4);
        }
        return out;
    }

    float rotation() const { return _rotation; }

private:
    // Maps a 32-bit value to the range -1 to 1: the first factor is 2^-32, so 0 gives -1 and 2^31
    // gives 0.
    float draw() { return static_cast<float>(_random()) * 2.3283064365386963e-10f * 2.0f - 1.0f; }
    // A draw is taken even when the variation is 0, which keeps the sequence in step.
    float vary(float value, float variation) { return value + variation * draw(); }

    // The order of the vary calls has to match the order of the simulator's draws; one left out or
    // moved changes the values after it. The z position takes no draw.
    void born(float originX, float originY, float emitterAngle) {
        // The lower bound keeps the rates below, which divide by life, finite.
        const float life = std::max(vary(_e.life, _e.lifeVar), 0.001f);
        _x = vary(_e.sourcePos.x, _e.posVar.x);
        _y = vary(_e.sourcePos.y, _e.posVar.y);
        // Start channels are cut to whole numbers, while end channels keep their fraction: 106.6
        // starts as 106, and the rate is worked out from 106.
        for (int c = 0; c < 4; ++c)
            _color[c] = std::floor(std::min(std::max(vary(_e.startColor[c], _e.startColorVar[c]), 0.0f), 255.0f));
        for (int c = 0; c < 4; ++c) {
            const float end = std::min(std::max(vary(_e.endColor[c], _e.endColorVar[c]), 0.0f), 255.0f);
            _colorRate[c] = (end - _color[c]) / life;
        }
        _size = std::max(vary(_e.startSize, _e.startSizeVar), 0.0f);
        // An end size of -1 leaves the rate at 0 and takes no draw, so the spin values then come
        // one draw earlier.
        if (_e.endSize != -1) _sizeRate = (std::max(vary(_e.endSize, _e.endSizeVar), 0.0f) - _size) / life;
        const float a0 = vary(_e.startSpin, _e.startSpinVar);
        const float a1 = vary(_e.endSpin, _e.endSpinVar);
        _rotation = a0;
        _rotationRate = (a1 - a0) / life;
        _originX = originX, _originY = originY;
        const float theta = vary(_e.angle + emitterAngle, _e.angleVar) * 0.017453292f;
        if (_e.emitterMode != 0) {
            _orbitRadius = vary(_e.startRadius, _e.startRadiusVar);
            // Minus one keeps the radius constant and, as with the end size, skips a draw.
            if (_e.endRadius != -1) _orbitRadiusRate = (vary(_e.endRadius, _e.endRadiusVar) - _orbitRadius) / life;
            _orbitAngle = theta;
            _orbitSpeed = vary(_e.rotatePerS, _e.rotatePerSVar) * 0.017453292f;
            return;
        }
        const float speed = vary(_e.speed, _e.speedVar);
        _vx = std::cos(theta) * speed, _vy = std::sin(theta) * speed;
        _radial = vary(_e.radialAccel, _e.radialAccelVar);
        _tangential = vary(_e.tangentialAccel, _e.tangentialAccelVar);
        // The direction replaces the drawn start spin, but _rotationRate is kept, so advance still
        // turns the particle. Moving straight up gives -90.
        if (_e.rotationIsDir) _rotation = std::atan2(_vy, _vx) * -57.29578f;
    }

    Emitter _e;
    std::mt19937 _random;
    float _x = 0, _y = 0, _vx = 0, _vy = 0, _originX = 0, _originY = 0;
    float _radial = 0, _tangential = 0;
    Rgba _color{}, _colorRate{};
    float _size = 0, _sizeRate = 0, _rotation = 0, _rotationRate = 0;
    float _orbitAngle = 0, _orbitSpeed = 0, _orbitRadius = 0, _orbitRadiusRate = 0;
};

struct FrameCase {
    std::string name;
    // Null leaves the default settings.
    std::function<void(Emitter*)> change;
    // Where the emitter sits (positions types 0 and 1 read it from the node) and the angle
    // it adds: a node turned by 120 degrees folds back to 60.
    float originX = 0, originY = 0, emitterAngle = 0;
};

class ParticleFrameTest : public ParticleTest {
protected:
    // A node at world (100, 50), local (10, 20) under a parent at (90, 30), turned by 120
    // degrees about z.
    renderer::NodeProxy* placedNode() {
        renderer::NodeProxy* parent = makeNode();
        renderer::NodeProxy* node = makeNode();
        nodes->setParent(node, parent);
        nodes->setPosition(parent, 90, 30);
        nodes->setPosition(node, 10, 20);
        nodes->setRotationZ(node, 120);
        Mat4 world;
        // The world matrices hold only translations, and the turn is set only as the node's local
        // rotation. World (100, 50) and local (10, 20) differ, so reading the wrong one shows up.
        Mat4::createTranslation(Vec3(90, 30, 0), &world);
        parent->updateWorldMatrix(world);
        Mat4::createTranslation(Vec3(100, 50, 0), &world);
        node->updateWorldMatrix(world);
        return node;
    }
};

TEST_F(ParticleFrameTest, OneParticleFrameEqualsTheQuadWorkedOutByHand) {
    const FrameCase cases[] = {
        {"gravity mode, every quantity varied", nullptr},
        {"aspect ratio 2: wider than high", [](Emitter* e) { e->aspectRatio = 2; }},
        {"aspect ratio 0.5: higher than wide", [](Emitter* e) { e->aspectRatio = 0.5f; }},
        {"rotation follows the direction", [](Emitter* e) { e->rotationIsDir = true; }},
        {"end size -1 keeps the start size", [](Emitter* e) { e->endSize = -1; }},
        {"radius mode", [](Emitter* e) { e->emitterMode = 1; }},
        {"radius mode, end radius -1", [](Emitter* e) { e->emitterMode = 1, e->endRadius = -1; }},
        {"world space: node's world position and folded angle", [](Emitter* e) { e->positionType = 0; }, 100, 50, 60},
        {"parent space: node's local position and angle", [](Emitter* e) { e->positionType = 1; }, 10, 20, 60},
        {"node space ignores the node's turn", [](Emitter* e) { e->positionType = 2; }},
        {"colour channels past 255 and below 0 are clamped",
         [](Emitter* e) { e->startColorVar = {255, 255, 255, 255}, e->endColor = {255, 0, 255, 0}; }},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        Emitter emitter;
        if (c.change) c.change(&emitter);
        ParticleSimulator* simulator = makeSimulator(placedNode());
        configure(simulator, emitter);
        // Seeding comes right before the frame, so no earlier draw, such as one from the previous
        // case, can shift the sequence.
        ParticleRandom::seed(kSeed);
        simulator->reset();
        frame(kFrame);
        // Disabled here so that this simulator does not join the next case's frame; the buffers
        // are still read below.
        simulator->onDisable();

        ExpectedParticle expected(emitter, c.originX, c.originY, c.emitterAngle);
        expected.advance(kFrame);
        ASSERT_EQ(simulator->getParticleCount(), 1u);
        ASSERT_EQ(mesh()->getVB().getCurPos(), 80u);
        EXPECT_EQ(vertexBytes(0, 80), expected.quadBytes(uvs));
        EXPECT_EQ(indices(0, 6), (std::vector<uint16_t>{0, 1, 2, 1, 3, 2}));
    }
}

TEST_F(ParticleFrameTest, QuadsHaveTheDocumentedShapeAndTurn) {
    auto corner = [this](int k) {
        float xy[2];
        std::memcpy(xy, mesh()->getVB().getBuffer() + k * 20, sizeof(xy));
        return std::array<float, 2>{xy[0], xy[1]};
    };
    // With all the shape and motion variations at 0, the draws have no effect on the geometry, so
    // this test needs no seed.
    Emitter still;
    still.lifeVar = still.startSizeVar = still.endSizeVar = still.startSpinVar = still.endSpinVar = 0;
    still.startSpin = still.endSpin = 0;
    still.endSize = -1;
    still.sourcePos = still.posVar = still.gravity = Vec3();
    still.speed = still.speedVar = still.radialAccel = still.radialAccelVar = 0;
    still.tangentialAccel = still.tangentialAccelVar = still.angleVar = 0;
    // The quad's own x axis (corner 0 to 1) and y axis (corner 0 to 2) as drawn.
    struct ShapeCase {
        std::string name;
        float aspectRatio;
        bool rotationIsDir;
        std::array<float, 2> xAxis, yAxis;
    };
    const ShapeCase cases[] = {
        {"aspect 2 with size 10", 2, false, {10, 0}, {0, 5}},
        {"aspect 0.5 with size 10", 0.5f, false, {5, 0}, {0, 10}},
        // Emitted at 90 degrees: rotation -90 draws the quad's own x axis along +y.
        {"direction at 90 degrees", 1, true, {0, 10}, {-10, 0}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Emitter e = still;
        e.startSize = 10, e.aspectRatio = c.aspectRatio, e.rotationIsDir = c.rotationIsDir;
        // Only the direction case needs a speed, since a velocity of zero has no direction. Speed
        // 50 at 90 degrees moves along +y and gives rotation -90.
        e.angle = 90, e.speed = c.rotationIsDir ? 50 : 0;
        ParticleSimulator* simulator = makeSimulator();
        configure(simulator, e);
        simulator->reset();
        frame(kFrame);
        simulator->onDisable();
        const auto c0 = corner(0), c1 = corner(1), c2 = corner(2);
        for (int i = 0; i < 2; ++i) {
            // Differences between corners cancel the particle's position, so its movement in the
            // frame does not matter; the tolerance takes up rounding in sine and cosine.
            EXPECT_NEAR(c1[i] - c0[i], c.xAxis[i], 1e-4);
            EXPECT_NEAR(c2[i] - c0[i], c.yAxis[i], 1e-4);
        }
    }
}

TEST_F(ParticleFrameTest, PositionTypesSetTheAssemblersSpace) {
    struct SpaceCase {
        int32_t positionType;
        bool useModel;
        bool customMatrix;
    };
    // Type 7 is none of the values used elsewhere here and is expected to behave like 2.
    for (const SpaceCase& c : {SpaceCase{0, false, false}, SpaceCase{1, true, true}, SpaceCase{2, true, false},
                               SpaceCase{7, true, false}}) {
        SCOPED_TRACE(c.positionType);
        renderer::NodeProxy* node = placedNode();
        ParticleSimulator* simulator = makeSimulator(node);
        renderer::CustomAssembler* assembler = assemblerOf(node);
        // A custom matrix is put in place first, so that the check below sees type 2 remove it.
        if (c.positionType == 2) assembler->setCustomWorldMatrix(Mat4::IDENTITY);
        simulator->positionType = c.positionType;
        frame(kFrame);
        simulator->onDisable();
        EXPECT_EQ(assembler->getUseModel(), c.useModel);
        ASSERT_EQ(assembler->getCustomWorldMatrix() != nullptr, c.customMatrix);
        if (c.customMatrix) {
            // Index 12 is the x translation; the node's own would be 100.
            EXPECT_EQ(assembler->getCustomWorldMatrix()->m[12], 90.0f);  // the parent's
        }
    }
}

// Writes a marker vertex pattern; lifts the stream's page limit and fills it so that the
// next writer must grow the store.
class FillingWriter : public middleware::IMiddleware {
public:
    explicit FillingWriter(middleware::MiddlewareManager* manager) : _manager(manager) {}
    void update(float) override {}
    // Stops with 40 bytes left, half of an 80-byte quad, so the next particle cannot fit without
    // growth.
    void render(float) override {
        middleware::IOBuffer& vb = _manager->getMeshBuffer(5)->getVB();
        vb.setMaxSize(0);
        while (vb.getCurPos() + 4 <= vb.getCapacity() - 40) vb.writeUint32(0xA5A5A5A5u);
    }
    // The test relies on this writer running before the simulators, because it expects the markers
    // at the front of the buffer.
    uint32_t getRenderOrder() const override { return 0; }

private:
    middleware::MiddlewareManager* _manager;
};

TEST_F(ParticleFrameTest, WritersAfterEachOtherKeepEveryVertex) {
    FillingWriter writer(manager);
    manager->addMiddleware(&writer);
    Emitter e;
    renderer::NodeProxy* firstNode = makeNode();
    renderer::NodeProxy* secondNode = makeNode();
    ParticleSimulator* first = makeSimulator(firstNode);
    ParticleSimulator* second = makeSimulator(secondNode);
    configure(first, e);
    configure(second, e);
    first->reset();
    second->reset();
    frame(kFrame);

    const middleware::IOBuffer& vb = mesh()->getVB();
    // The store has room for 65535 vertices of 20 bytes; less the 40 bytes left free, that makes
    // 1310660 bytes of markers.
    const size_t markers = 65535 * 20 - 40;
    ASSERT_EQ(vb.getCurPos(), markers + 2 * 80);
    const std::vector<uint8_t> bytes = vertexBytes(0, markers);
    // Growing the store must carry over the bytes already written.
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0xA5; }));
    // 1310660 / 20 is 65533, the first vertex after the markers. The casts keep the low 16 bits,
    // so base + 3 becomes 0.
    const uint16_t base = markers / 20;
    EXPECT_EQ(indices(0, 12), (std::vector<uint16_t>{uint16_t(base), uint16_t(base + 1), uint16_t(base + 2),
                                                     uint16_t(base + 1), uint16_t(base + 3), uint16_t(base + 2),
                                                     uint16_t(base + 4), uint16_t(base + 5), uint16_t(base + 6),
                                                     uint16_t(base + 5), uint16_t(base + 7), uint16_t(base + 6)}));
    // The second simulator's draw starts where the first's ends.
    const renderer::InputAssembler* firstDraw = assemblerOf(firstNode)->getIA(0);
    const renderer::InputAssembler* secondDraw = assemblerOf(secondNode)->getIA(0);
    ASSERT_NE(firstDraw, nullptr);
    ASSERT_NE(secondDraw, nullptr);
    EXPECT_EQ(firstDraw->getStart(), 0);
    EXPECT_EQ(firstDraw->getCount(), 6);
    EXPECT_EQ(secondDraw->getStart(), 6);
    EXPECT_EQ(secondDraw->getCount(), 6);
    EXPECT_EQ(secondDraw->getVertexBuffer(), mesh()->getGLVB(0));
    // The writer is a local object, so it is taken out of the manager before it goes out of scope.
    manager->removeMiddleware(&writer);
}

}  // namespace
}  // namespace test
}  // namespace kite
