// Per-frame cost of the particle simulators' render (simulate and write the quads) for 1,
// 10 and 100 simulators of 1,000 live particles each, with the heap allocations per frame
// after warm-up, next to LÖVE 11.4 timing ParticleSystem:update for the same emitters in
// the same run (Debian `love` under xvfb-run). One command:
//   cmake --build build --target particle_bench && build/bench/particle_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/AutoreleasePool.h"
#include "host/gl/GLSurface.h"
#include "middleware/MiddlewareManager.h"
#include "particle/ParticleSimulator.h"
#include "renderer/core/EffectVariant.h"
#include "renderer/gfx/DeviceGraphics.h"
#include "renderer/scene/CustomAssembler.h"
#include "tests/renderer/scene/NodePoolBuilder.h"
#include "tests/support/CountingAllocator.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60;
constexpr int kPeerFrames = 600;

// Notes the time when the manager reaches it: one goes before the simulators, one after.
class Stopwatch : public kite::middleware::IMiddleware {
public:
    // The mark is borrowed and written on each render, so it has to outlive the stopwatch's
    // registration with the manager.
    explicit Stopwatch(Clock::time_point* mark) : _mark(mark) {}
    void update(float) override {}
    void render(float) override { *_mark = Clock::now(); }
    uint32_t getRenderOrder() const override { return 0; }

private:
    Clock::time_point* _mark;
};

// Created on the first call and kept until the process ends, so the runs for 1, 10 and 100
// simulators share one context.
kite::GLSurface& surface() {
    static kite::GLSurface* made = [] {
        kite::GLSurface::Options options;
        options.width = 8;
        options.height = 8;
        return kite::GLSurface::create(options).release();
    }();
    return *made;
}

// Microseconds per frame of ParticleSystem:update for all systems, or a negative number
// without love or xvfb-run.
double loveMicroseconds(int systems) {
    const std::string command = std::string("xvfb-run -a love ") + KITE_PARTICLE_LOVE_GAME + " " +
                                std::to_string(systems) + " " + std::to_string(kPeerFrames) + " 2>/dev/null";
    // pclose as the deleter closes the pipe on each way out, and unique_ptr does not call it for a
    // null popen result.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    double microseconds = -1.0;
    int live = 0;
    // Both numbers have to parse. When love or xvfb-run is absent, stdout stays empty, fscanf does
    // not return 2 and the caller gets -1.
    if (!pipe || std::fscanf(pipe.get(), "%lf %d", &microseconds, &live) != 2) return -1.0;
    return microseconds;
}

// Owns one effect and count identically configured simulators, each bound to a node of its own in
// one shared unit. The destructor body releases them before the nodes member is destroyed.
struct Emitters {
    explicit Emitters(int count) {
        const size_t unit = nodes.addUnit(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            kite::renderer::NodeProxy* node = nodes.addNode(unit);
            auto* assembler = new kite::renderer::CustomAssembler();
            node->setAssembler(assembler);
            assembler->release();
            auto* simulator = new kite::ParticleSimulator();
            simulator->bindNodeProxy(node);
            simulator->setEffect(effect);
            simulator->updateUVs({0, 1, 1, 1, 0, 0, 1, 0});
            // 1000 particles a second living 1 s level off at about 1000 alive, which is also the
            // cap. Changing the rate, the cap or the life alone moves the live count that the
            // benchmark is meant to hold.
            simulator->emissionRate = 1000;
            simulator->totalParticles = 1000;
            simulator->life = 1;
            simulator->speed = 75, simulator->speedVar = 25, simulator->angleVar = 180;
            simulator->setGravity(0, -50, 0);
            simulator->startSize = 10, simulator->endSize = 20;
            simulator->startSpin = 30, simulator->endSpin = 60;
            simulator->setStartColor(255, 255, 255, 255);
            simulator->setEndColor(0, 0, 0, 0);
            simulator->setStartColorVar(0, 0, 0, 0);
            simulator->setEndColorVar(0, 0, 0, 0);
            simulator->reset();
            simulators.push_back(simulator);
        }
    }
    ~Emitters() {
        for (kite::ParticleSimulator* simulator : simulators) simulator->release();
        effect->release();
    }

    kite::renderer::test::NodePoolBuilder nodes;
    kite::renderer::EffectVariant* effect = new kite::renderer::EffectVariant();
    std::vector<kite::ParticleSimulator*> simulators;
};

// Times only the span between the two stopwatches, so other work in the manager's render stays out
// of us_per_frame, while the library's own time covers the whole call.
void BM_Render(benchmark::State& state) {
    if (!surface().makeCurrent()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    kite::AutoreleasePool pool("particle bench");
    kite::middleware::MiddlewareManager* manager = kite::middleware::MiddlewareManager::getInstance();
    Clock::time_point begun, ended;
    Stopwatch before(&begun), after(&ended);
    {
        // The inner block ends the emitters' life before the pool is cleared and the manager
        // destroyed.
        Emitters emitters(count);
        // The order of registration matters: the first stopwatch, then the simulators through
        // onEnable, then the second, so that ended - begun encloses the simulators' work.
        manager->addMiddleware(&before);
        for (kite::ParticleSimulator* simulator : emitters.simulators) simulator->onEnable();
        manager->addMiddleware(&after);
        // 120 frames of 1/60 s are 2 s, twice a particle's life, so deaths already balance births
        // when measuring starts. Allocations made while the buffers first grow also fall before
        // the count is taken.
        for (int frame = 0; frame < 120; ++frame) manager->render(kFrame);  // to the steady live count

        Clock::duration spent{};
        const size_t allocationsBefore = heapAllocationCount();
        for (auto _ : state) {
            manager->render(kFrame);
            // Each render overwrites both marks, so the difference has to be added up before the
            // next one.
            spent += ended - begun;
        }
        // Read before the counters below, whose map entries are allocations of their own.
        const size_t allocations = heapAllocationCount() - allocationsBefore;
        const double frames = static_cast<double>(state.iterations());
        const double ours = std::chrono::duration<double, std::micro>(spent).count() / frames;
        state.counters["us_per_frame"] = ours;
        state.counters["allocations_per_frame"] = static_cast<double>(allocations) / frames;
        // Sampled from the first simulator, as all share the same settings. A value far from 1000
        // means the timing covers a different load than intended.
        state.counters["live_per_simulator"] = emitters.simulators[0]->getParticleCount();
        // The peer runs after our timing and allocation count are taken, so starting it affects
        // neither. Without a result its two counters are left out and ours are still reported.
        const double peer = loveMicroseconds(count);
        if (peer > 0.0) {
            state.counters["love_update_us_per_frame"] = peer;
            state.counters["ratio_to_love"] = ours / peer;
        }
        // The manager outlives this block and the stopwatches live on the stack, so everything
        // registered is taken out again before it is destroyed.
        for (kite::ParticleSimulator* simulator : emitters.simulators) simulator->onDisable();
        manager->removeMiddleware(&before);
        manager->removeMiddleware(&after);
    }
    pool.clear();
    // Each argument's run then begins with a manager newly made by getInstance, carrying nothing
    // over from the previous count.
    kite::middleware::MiddlewareManager::destroyInstance();
}

}  // namespace

BENCHMARK(BM_Render)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
