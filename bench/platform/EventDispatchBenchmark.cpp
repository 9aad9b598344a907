// The per-frame and per-touch cost of reaching script: the tick is one cached lookup, a
// clock read and one call; touch events reuse their script objects.
#include <benchmark/benchmark.h>

#include "platform/EventDispatcher.h"
#include "scripting/jswrapper/SeApi.h"

namespace {

// Times three routes out of native code: a tick and a five-finger move that end in small script
// functions, and a custom event that ends in four empty native listeners. The fixture starts the
// script engine before a run of either script case and cleans it up after, outside the timed
// loops. The custom event case uses no fixture.
class ScriptFixture : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override {
        se::ScriptEngine* engine = se::ScriptEngine::getInstance();
        kite::EventDispatcher::init();
        // Binds nothing: the script evaluated after start() makes the jsb object and both handlers
        // itself.
        engine->addRegisterCallback([](se::Object*) { return true; });
        engine->start();
        engine->evalString("var jsb = this.jsb = {}; var n = 0;"
                           "function gameTick(ms) { n += 1; }"
                           "jsb.onTouchMove = function (touches) { n += touches.length; };");
    }
    void TearDown(const benchmark::State&) override { se::ScriptEngine::getInstance()->cleanup(); }
};

BENCHMARK_F(ScriptFixture, TickEvent)(benchmark::State& state) {
    for (auto _ : state) kite::EventDispatcher::dispatchTickEvent(0.016f);
}

BENCHMARK_F(ScriptFixture, FiveFingerMove)(benchmark::State& state) {
    kite::TouchEvent event;
    event.type = kite::TouchEvent::MOVED;
    // Built once, before timing: the touches run from {0, 0, 0} to {40, 80, 4}.
    for (int i = 0; i < 5; ++i) event.touches.push_back(kite::TouchInfo{i * 10.0f, i * 20.0f, i});
    for (auto _ : state) kite::EventDispatcher::dispatchTouchEvent(event);
}


void nativeListeners(benchmark::State& state) {
    for (int i = 0; i < 4; ++i) kite::EventDispatcher::addCustomEventListener("bench", [](const kite::CustomEvent&) {});
    const kite::CustomEvent event("bench");
    for (auto _ : state) kite::EventDispatcher::dispatchCustomEvent(event);
}
BENCHMARK(nativeListeners);

}  // namespace

BENCHMARK_MAIN();
