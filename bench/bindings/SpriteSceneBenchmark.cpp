// The game's frame at 750 x 1334 over 1,000 to 50,000 moving sprites, driven from script
// under the runtime's jitless V8: script writes every sprite's place and rotation into the
// shared node arrays, then the render flow runs and submits the frame. Per frame: the main
// thread's CPU time of update, render flow and submit (cpuMs; the GPU and the software
// driver's rasteriser threads are not waited for), its wall time split into the script's
// update and the render, draw calls, and heap allocations after warm-up (goal: none). scripts/bench-sprites.sh runs it next to the
// browser peer.
#include <GLES3/gl3.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "bindings/core/ScriptTypedArrays.h"
#include "bindings/gfx/auto/jsb_gfx_auto.h"
#include "bindings/gfx/manual/jsb_gfx_manual.h"
#include "bindings/renderer/auto/jsb_renderer_auto.h"
#include "bindings/renderer/manual/jsb_renderer_manual.h"
#include "foundation/math/Vec2.h"
#include "host/gl/GLSurface.h"
#include "renderer/core/ForwardRenderer.h"
#include "renderer/gfx/DeviceGraphics.h"
#include "scripting/jswrapper/SeApi.h"
#include "tests/support/ColorTarget.h"
#include "tests/support/CountingAllocator.h"

namespace {

constexpr int kWidth = 750;
constexpr int kHeight = 1334;
constexpr int kWarmUpFrames = 5;

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}


bool startEngine() {
    // Never destroyed: tearing the context down at exit would unload the GL driver first.
    static kite::GLSurface* surface = nullptr;
    if (!surface) {
        kite::GLSurface::Options options;
        options.width = kWidth;
        options.height = kHeight;
        surface = kite::GLSurface::create(options).release();
        if (!surface || !surface->makeCurrent()) return false;
        // The view: headless surfaces have no framebuffer 0, so it is a framebuffer of our
        // own, bound before the device is made (which takes it as its default).
        new kite::testing::ColorTarget(kWidth, kHeight, true);
        installScriptTypedArrayHooks();
        kite::renderer::ForwardRenderer::setViewSizeSource([] { return kite::Vec2(kWidth, kHeight); });
    }
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    engine->addBeforeInitHook([] { se::ClassRegistry::createClassRegistry(); });
    engine->addAfterCleanupHook([] { se::ClassRegistry::destroyClassRegistry(); });
    engine->addRegisterCallback(registerGfxModule);
    engine->addRegisterCallback(registerGfxManualBindings);
    engine->addRegisterCallback(registerRendererModule);
    engine->addRegisterCallback(registerRendererManualBindings);
    return engine->start();
}

// CPU time of the calling thread: the frame's own work, not the driver's rasteriser
// threads it may wait for.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

bool run(const std::string& code, const char* file) {
    return se::ScriptEngine::getInstance()->evalString(code.c_str(), static_cast<ssize_t>(code.size()), nullptr, file);
}

bool call(const se::Value& function) { return function.isObject() && function.toObject()->call({}, nullptr); }

se::Value globalFunction(const char* name) {
    se::Value value;
    se::ScriptEngine::getInstance()->getGlobalObject()->getProperty(name, &value);
    return value;
}

void BM_ScriptSpriteFrame(benchmark::State& state) {
    if (!startEngine()) {
        state.SkipWithError("no headless OpenGL ES context or script engine");
        return;
    }
    const std::string source(KITE_SOURCE_DIR);
    const std::string layer = "var module = { exports: {} };\n" +
                              readText(source + "/games/sample/src/scene.js") +
                              "\nvar SceneLayer = module.exports; var benchSprites = " +
                              std::to_string(state.range(0)) + ";\n";
    if (!run(layer, "scene.js") || !run(readText(source + "/bench/bindings/sprite-scene.js"), "sprite-scene.js")) {
        state.SkipWithError("the scene script failed");
    } else {
        const se::Value update = globalFunction("benchUpdate");
        const se::Value render = globalFunction("benchRender");
        kite::renderer::DeviceGraphics* device = kite::renderer::DeviceGraphics::getInstance();
        for (int i = 0; i < kWarmUpFrames; ++i) call(update) && call(render);
        glFinish();
        size_t frames = 0, draws = 0;
        double updateSeconds = 0, renderSeconds = 0, cpuSeconds = 0, updateCpuSeconds = 0;
        const size_t allocationsBefore = heapAllocationCount();
        for (auto _ : state) {
            device->resetDrawCalls();
            const double cpuStart = threadSeconds();
            const auto start = std::chrono::steady_clock::now();
            call(update);
            const auto updated = std::chrono::steady_clock::now();
            const double cpuUpdated = threadSeconds();
            call(render);
            const auto rendered = std::chrono::steady_clock::now();
            cpuSeconds += threadSeconds() - cpuStart;
            updateCpuSeconds += cpuUpdated - cpuStart;
            updateSeconds += std::chrono::duration<double>(updated - start).count();
            renderSeconds += std::chrono::duration<double>(rendered - updated).count();
            draws = device->getDrawCalls();
            ++frames;
            state.PauseTiming();
            glFinish();  // the GPU's share is not the CPU's: keep it out of the next frame
            state.ResumeTiming();
        }
        // Read before the counters below, whose map entries are allocations of their own.
        const size_t allocations = heapAllocationCount() - allocationsBefore;
        const double perFrame = 1000.0 / static_cast<double>(frames ? frames : 1);
        state.counters["cpuMs"] = cpuSeconds * perFrame;
        state.counters["updateMs"] = updateSeconds * perFrame;
        state.counters["updateCpuMs"] = updateCpuSeconds * perFrame;
        state.counters["renderMs"] = renderSeconds * perFrame;
        state.counters["draws"] = static_cast<double>(draws);
        state.counters["allocsPerFrame"] =
            static_cast<double>(allocations) / static_cast<double>(frames ? frames : 1);
    }
    se::ScriptEngine::getInstance()->cleanup();
}

BENCHMARK(BM_ScriptSpriteFrame)->ArgName("sprites")->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
