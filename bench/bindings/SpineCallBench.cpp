// A bound Spine getter from script next to the gfx table's getter, in the same machine:
// a bone's getX (a runtime object paired by the rooted form) against a vertex buffer's
// getCount. Each iteration runs a script loop of kCallsPerLoop calls of each, alternately;
// spine_over_table is their ratio (goal: at most 1.05). A second benchmark reads the
// benchmark skeleton's bones as an array and counts the script objects made after the
// first read (objects_made_after_first: the goal is 0).
//
//   cmake --build build --target spine_call_bench && build/bench/spine_call_bench
#include <benchmark/benchmark.h>

#include "bench/scripting/ScriptLoops.h"
#include "bindings/core/ClassBinding.h"
#include "bindings/core/ModuleCallbacks.h"
#include "scripting/jswrapper/NativePtrToSeObjectMap.h"
#include "scripting/jswrapper/SeApi.h"
#include "spine/runtime/Skeleton.h"
#include "tools/spine/SkeletonFiles.h"

namespace {

namespace kb = kite::bindings;

constexpr int kCallsPerLoop = 1000;

spine::Skeleton* benchmarkSkeleton() {
    static spine::Skeleton* skeleton = [] {
        // Lives as long as the machine in the benchmark.
        auto* files = new kite::spinetool::SkeletonFiles();
        const std::string fixtures = KITE_SPINE_FIXTURES;
        if (!files->load(fixtures + "/benchmark.json", fixtures + "/benchmark.atlas")) return (spine::Skeleton*)nullptr;
        auto* made = new spine::Skeleton(files->data());
        made->updateWorldTransform();
        return made;
    }();
    return skeleton;
}

struct BenchSkeleton {};
constexpr kb::SourceFile kTestSource = kb::sourceFile("bench/SpineCallBench.cpp");

struct BenchModule {
    static constexpr const char* name = "bench";
    static constexpr const char* prefix = "js_bench_";
    static constexpr const kb::SourceFile* source = &kTestSource;
    static constexpr const kb::BindingStyle* style = &kb::kStandardStyle;
    static constexpr kb::Pairing pairing = kb::Pairing::Root;
};
constexpr auto kBenchSkeleton = kb::bindClass<BenchModule, BenchSkeleton>("skeleton", kb::noConstructor, kb::noFinalizer)
    .rows(kb::staticFunction("get", &benchmarkSkeleton));

const char* const kLoops =
    "var buffer = new gfx.VertexBuffer(); buffer.setCount(3); var skeleton = bench.skeleton.get();"
    "var bone = skeleton.getBones()[1];"
    "function getLoop(target, name) {"
    "  return function (n) { var s = 0; for (var i = 0; i < n; ++i) s += target[name](); return s; }; }"
    "var loops = { tableGet: getLoop(buffer, 'getCount'), spineGet: getLoop(bone, 'getX'),"
    "              bones: function (n) { var s = 0; for (var i = 0; i < n; ++i) s += skeleton.getBones().length; return s; } };";

se::Object* startLoops() {
    return kite::bench::startLoopsOnce(
        {registerGfxModule, registerSpineModule, kb::registerModule<BenchModule, kBenchSkeleton>}, kLoops);
}

void BM_BoneGetterNextToTableGetter(benchmark::State& state) {
    se::Object* loops = startLoops();
    se::Object* table = loops != nullptr ? kite::bench::loopFunction(loops, "tableGet") : nullptr;
    se::Object* spineLoop = loops != nullptr ? kite::bench::loopFunction(loops, "spineGet") : nullptr;
    if (table == nullptr || spineLoop == nullptr) {
        state.SkipWithError("no loop");
        return;
    }
    const se::ValueArray args{se::Value(kCallsPerLoop)};
    double tableSeconds = 0, spineSeconds = 0;
    unsigned turn = 0;
    for (auto _ : state) {
        // Each loop goes first in turn: whichever runs first pays for the other's caches.
        if (turn++ % 2 == 0) {
            tableSeconds += kite::bench::secondsOf(table, loops, args);
            spineSeconds += kite::bench::secondsOf(spineLoop, loops, args);
        } else {
            spineSeconds += kite::bench::secondsOf(spineLoop, loops, args);
            tableSeconds += kite::bench::secondsOf(table, loops, args);
        }
    }
    const double calls = static_cast<double>(state.iterations()) * kCallsPerLoop;
    state.counters["table_ns_per_call"] = tableSeconds * 1e9 / calls;
    state.counters["spine_ns_per_call"] = spineSeconds * 1e9 / calls;
    state.counters["spine_over_table"] = spineSeconds / tableSeconds;
    table->decRef();
    spineLoop->decRef();
}

void BM_GetBonesAfterTheFirstRead(benchmark::State& state) {
    se::Object* loops = startLoops();
    se::Object* bones = loops != nullptr ? kite::bench::loopFunction(loops, "bones") : nullptr;
    if (bones == nullptr) {
        state.SkipWithError("no loop");
        return;
    }
    const se::ValueArray once{se::Value(1)};
    kite::bench::secondsOf(bones, loops, once);
    const size_t pairedAfterFirst = se::NativePtrToSeObjectMap::size();
    const se::ValueArray args{se::Value(kCallsPerLoop)};
    double seconds = 0;
    for (auto _ : state) seconds += kite::bench::secondsOf(bones, loops, args);
    state.counters["objects_made_after_first"] =
        static_cast<double>(se::NativePtrToSeObjectMap::size() - pairedAfterFirst);
    state.counters["ns_per_read"] = seconds * 1e9 / (static_cast<double>(state.iterations()) * kCallsPerLoop);
    bones->decRef();
}

}  // namespace

BENCHMARK(BM_BoneGetterNextToTableGetter);
BENCHMARK(BM_GetBonesAfterTheFirstRead);

BENCHMARK_MAIN();
