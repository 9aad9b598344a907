// Emission over frames, the two callbacks, the bounds on emission, and a simulator that
// loses its last owner inside its own callback.
#include "ParticleTestSupport.h"

#include "renderer/scene/AssemblerBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kite {
namespace test {
namespace {

class ParticleLifecycleTest : public ParticleTest {};

// Runs frameOnce before each count, so entry 0 is the live count after the first frame.
std::vector<uint32_t> countsOver(ParticleTest* test, ParticleSimulator* simulator, float dt, int frames,
                                 const std::function<void()>& frameOnce) {
    std::vector<uint32_t> counts;
    for (int i = 0; i < frames; ++i) {
        frameOnce();
        counts.push_back(simulator->getParticleCount());
    }
    return counts;
}

TEST_F(ParticleLifecycleTest, RateDrivenEmissionOverFrames) {
    struct CountCase {
        std::string name;
        float rate;
        uint64_t total;
        float life;
        float dt;
        std::vector<uint32_t> counts;
    };
    // At rate 10 the interval is 0.1 s: three clamped frames add up to 0.0999, and the fourth
    // passes it at 0.1332. At rate 60 a frame of 1/60 s only equals the interval, so the first
    // particle comes in the second frame. For the live bound, 16383 quads use 65532 vertices, and
    // one more would make 65536.
    const CountCase cases[] = {
        // The accumulator has to pass the interval strictly; 1/30 s is clamped to 0.0333.
        {"rate 10 at 30 fps", 10, 100, 100, 1.0f / 30, {0, 0, 0, 1, 1, 1, 2}},
        {"rate 60 at 60 fps", 60, 100, 100, 1.0f / 60, {0, 1, 2, 3, 4, 5}},
        {"long frames advance by 0.0333 s", 10, 100, 100, 0.5f, {0, 0, 0, 1}},
        {"total tops the live count up", 60, 2, 100, 1.0f / 60, {0, 1, 2, 2, 2}},
        {"total 0 emits nothing", 60, 0, 100, 1.0f / 60, {0, 0, 0}},
        {"rate 0 emits nothing", 0, 100, 100, 1.0f / 60, {0, 0, 0}},
        {"a negative rate emits nothing", -60, 100, 100, 1.0f / 60, {0, 0, 0}},
        {"a life below the frame time dies undrawn", 60, 100, 0.001f, 1.0f / 60, {0, 0, 0}},
        // Past one page of 16-bit indices quads could not be drawn as one piece.
        {"an endless total stops at the live bound", 1e9f, uint64_t(-1), 100, 1.0f / 60, {16383, 16383}},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSimulator* simulator = makeSimulator();
        simulator->emissionRate = c.rate;
        simulator->totalParticles = c.total;
        simulator->life = c.life;
        simulator->reset();
        EXPECT_EQ(countsOver(this, simulator, c.dt, int(c.counts.size()), [&] { frame(c.dt); }), c.counts);
        simulator->onDisable();
    }
}

TEST_F(ParticleLifecycleTest, EmitParticleIgnoresTheTotalButNotTheLiveBound) {
    ParticleSimulator* simulator = makeSimulator();
    simulator->life = 100;
    // The five calls past the bound are dropped without an error, and the long life keeps the
    // others from dying before they are drawn.
    for (size_t i = 0; i < ParticleSimulator::kMaxLiveParticles + 5; ++i) simulator->emitParticle(Vec3());
    EXPECT_EQ(simulator->getParticleCount(), ParticleSimulator::kMaxLiveParticles);
    frame(1.0f / 60);
    EXPECT_EQ(mesh()->getVB().getCurPos(), ParticleSimulator::kMaxLiveParticles * 80);
}

// Running totals; the test copies them after each frame, so perFrame[1] holds the calls of two
// frames.
struct Calls {
    int stop = 0;
    int finished = 0;
};

TEST_F(ParticleLifecycleTest, CallbacksFollowTheDurationAndTheLastParticle) {
    ParticleSimulator* simulator = makeSimulator();
    Calls calls;
    std::vector<Calls> perFrame;
    simulator->setStopCallback([&] { ++calls.stop; });
    simulator->setFinishedCallback([&] { ++calls.finished; });
    simulator->emissionRate = 10;
    simulator->totalParticles = 100;
    simulator->life = 100;
    // Two frames of 0.0333 s pass this duration and one does not, so the first stop call is
    // expected in the second frame.
    simulator->duration = 0.05f;
    auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            frame(1.0f / 30);
            perFrame.push_back(calls);
        }
    };
    run(2);
    EXPECT_EQ(calls.stop + calls.finished, 0) << "a new simulator calls nothing before reset";

    simulator->reset();
    perFrame.clear();
    run(3);
    // The stop callback comes from the second frame on, every frame while active.
    EXPECT_EQ(perFrame[0].stop, 0);
    EXPECT_EQ(perFrame[1].stop, 1);
    EXPECT_EQ(perFrame[2].stop, 2);

    simulator->reset();  // no particles left
    simulator->stop();
    calls = Calls();
    // Three frames run but finished is expected once, so it must not repeat while the simulator
    // stays stopped and empty.
    run(3);
    EXPECT_EQ(calls.finished, 1);
    EXPECT_EQ(calls.stop, 0);
    EXPECT_FALSE(simulator->active());
}

TEST_F(ParticleLifecycleTest, StoppedSimulatorFinishesWhenItsLastParticleDies) {
    ParticleSimulator* simulator = makeSimulator();
    int finished = 0;
    simulator->setFinishedCallback([&] { ++finished; });
    // Longer than one 0.03 s frame and shorter than two, so the particle outlives the first and
    // dies in the second.
    simulator->life = 0.05f;
    simulator->reset();
    // Order matters: reset clears the live particles, so the particle is emitted after it, and
    // stop then leaves it alive.
    simulator->emitParticle(Vec3());
    simulator->stop();
    frame(0.03f);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(simulator->getParticleCount(), 1u);
    frame(0.03f);
    EXPECT_EQ(finished, 1);
    frame(0.03f);
    EXPECT_EQ(finished, 1);
}

// Notes its own end, so a test can see when it is deleted.
class WatchedSimulator : public ParticleSimulator {
public:
    // The flag must outlive the simulator, as the destructor writes to it.
    explicit WatchedSimulator(bool* deleted) : _deleted(deleted) {}
    ~WatchedSimulator() override { *_deleted = true; }

private:
    bool* _deleted;
};

TEST_F(ParticleLifecycleTest, SimulatorReleasedInsideItsCallbackLivesUntilTheFrameEnds) {
    bool deleted = false;
    auto* simulator = new WatchedSimulator(&deleted);
    simulator->bindNodeProxy(makeNode());
    simulator->setEffect(effect);
    simulator->updateUVs(uvs);
    simulator->onEnable();
    simulator->duration = 0;
    simulator->emissionRate = 1;
    simulator->reset();
    // Gives up the test's own reference while the simulator is still running. The callback would
    // release again in a further frame, so the test runs just one.
    simulator->setStopCallback([&] { simulator->release(); });
    frame(1.0f / 60);  // the manager still asks for the render order after render
    EXPECT_FALSE(deleted);
    // Clearing the pool drops the last hold on the simulator, after which the manager's update
    // list must be empty too.
    pool->clear();
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(manager->getUpdateList().empty());
}

// Adds nothing to the base, so it is an assembler but not a CustomAssembler.
class PlainAssembler : public renderer::AssemblerBase {};

TEST_F(ParticleLifecycleTest, RendersOnlyThroughACustomAssembler) {
    renderer::NodeProxy* node = nodes->addNode(unit);
    auto* assembler = new PlainAssembler();
    node->setAssembler(assembler);
    // The node keeps the assembler from here on; the test gives up its own reference.
    assembler->release();
    ParticleSimulator* simulator = makeSimulator(node);
    simulator->life = 100;
    simulator->emitParticle(Vec3());
    frame(1.0f / 60);
    EXPECT_EQ(mesh()->getVB().getCurPos(), 0u);
}

TEST_F(ParticleLifecycleTest, RenderOutsideThePassOnlyPreparesTheAssembler) {
    renderer::NodeProxy* node = makeNode();
    ParticleSimulator* simulator = makeSimulator(node);
    simulator->emissionRate = 1000;
    simulator->totalParticles = 10;
    simulator->life = 100;
    simulator->reset();
    renderer::CustomAssembler* assembler = assemblerOf(node);
    // Gives the assembler a range to lose, so the count of 0 below shows that render cleared it.
    assembler->updateIARange(0, 0, 6);
    // Called directly, not through frame. At rate 1000, 1/30 s would be enough for all ten
    // particles, so a count of 0 shows that no particle was emitted here.
    simulator->render(1.0f / 30);
    EXPECT_EQ(assembler->getEffect(0), effect);
    EXPECT_EQ(assembler->getIACount(), 0u);
    EXPECT_EQ(simulator->getParticleCount(), 0u);
}

TEST_F(ParticleLifecycleTest, MissingPiecesDrawNothing) {
    struct MissingCase {
        std::string name;
        std::function<void(ParticleSimulator*)> take;
    };
    const MissingCase cases[] = {
        {"no node", [](ParticleSimulator* s) { s->bindNodeProxy(nullptr); }},
        {"no effect", [](ParticleSimulator* s) { s->setEffect(nullptr); }},
        {"seven texture coordinates", [](ParticleSimulator* s) { s->updateUVs({0, 0, 0, 0, 0, 0, 0}); }},
    };
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSimulator* simulator = makeSimulator();
        simulator->life = 100;
        // The particle is emitted before the piece is taken away, so an empty buffer is due to the
        // missing piece. Seven coordinates are one short of the eight a quad needs.
        simulator->emitParticle(Vec3());
        c.take(simulator);
        frame(1.0f / 60);
        EXPECT_EQ(mesh()->getVB().getCurPos(), 0u);
        simulator->onDisable();
    }
}

}  // namespace
}  // namespace test
}  // namespace kite
