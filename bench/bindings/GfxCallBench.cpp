// One bound `gfx` method call from script, three ways in the same machine: through the
// table rows of the gfx bindings, through the se layer written by hand with the same
// checks and conversions, and through raw V8. Each iteration runs a script loop of
// kCallsPerLoop calls of each, alternately; the counters give the time of one call and
// the ratios table/se and table/raw. Goal: table_over_se at most 1.05.
//
//   cmake --build build --target gfx_call_bench && build/bench/gfx_call_bench
#include <cstdio>

#include <benchmark/benchmark.h>

#include "bench/scripting/ScriptLoops.h"
#include "bindings/gfx/auto/jsb_gfx_auto.h"
#include "renderer/gfx/VertexBuffer.h"
#include "scripting/jswrapper/SeApi.h"
#include "bindings/core/ScriptConversions.h"

// The source path the failure lines name.
constexpr const char* kMessageSource = "bench/GfxCallBench.cpp";

namespace {

using kite::renderer::VertexBuffer;

constexpr int kCallsPerLoop = 1000;

// ---- by hand through se: the standard body of a setter and a getter ----

se::Class* handClass = nullptr;

bool js_hand_VertexBuffer_setCount(se::State& s) {
    auto* buffer = static_cast<VertexBuffer*>(s.nativeThisObject());
    SE_PRECONDITION2(buffer, false, "js_hand_VertexBuffer_setCount : Invalid Native Object");
    const auto& args = s.args();
    if (args.size() != 1) {
        SE_REPORT_WRONG_ARGC(args.size(), 1);
        return false;
    }
    uint32_t count = 0;
    const bool ok = seval_to_uint32(args[0], &count);
    SE_PRECONDITION2(ok, false, "js_hand_VertexBuffer_setCount : Error processing arguments");
    buffer->setCount(count);
    return true;
}
SE_BIND_FUNC(js_hand_VertexBuffer_setCount)

bool js_hand_VertexBuffer_getCount(se::State& s) {
    auto* buffer = static_cast<VertexBuffer*>(s.nativeThisObject());
    SE_PRECONDITION2(buffer, false, "js_hand_VertexBuffer_getCount : Invalid Native Object");
    if (!s.args().empty()) {
        SE_REPORT_WRONG_ARGC(s.args().size(), 0);
        return false;
    }
    const bool ok = uint32_to_seval(buffer->getCount(), &s.rval());
    SE_PRECONDITION2(ok, false, "js_hand_VertexBuffer_getCount : Error processing arguments");
    return true;
}
SE_BIND_FUNC(js_hand_VertexBuffer_getCount)

bool js_hand_VertexBuffer_finalize(se::State& s) { return se::releaseFinalizedNative<VertexBuffer>(s); }
SE_BIND_FINALIZE_FUNC(js_hand_VertexBuffer_finalize)

bool js_hand_VertexBuffer_constructor(se::State& s) {
    se::adoptConstructedNative(s, new VertexBuffer());
    return true;
}
SE_BIND_CTOR(js_hand_VertexBuffer_constructor, handClass, js_hand_VertexBuffer_finalize)

// ---- raw V8 ----

void rawSetCount(const v8::FunctionCallbackInfo<v8::Value>& info) {
    auto* buffer = static_cast<VertexBuffer*>(info.This()->GetAlignedPointerFromInternalField(0));
    buffer->setCount(info[0]->Uint32Value(info.GetIsolate()->GetCurrentContext()).FromMaybe(0));
}

void rawGetCount(const v8::FunctionCallbackInfo<v8::Value>& info) {
    auto* buffer = static_cast<VertexBuffer*>(info.This()->GetAlignedPointerFromInternalField(0));
    info.GetReturnValue().Set(buffer->getCount());
}

void rawConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
    // Lives as long as the machine in the benchmark.
    info.This()->SetAlignedPointerInInternalField(0, new VertexBuffer());
}

bool registerComparisons(se::Object* global) {
    se::Object* bench = se::Object::createPlainObject();
    global->setProperty("bench", se::Value(bench));
    handClass = se::Class::create("HandVertexBuffer", bench, nullptr, _SE(js_hand_VertexBuffer_constructor));
    handClass->defineFunction("setCount", _SE(js_hand_VertexBuffer_setCount));
    handClass->defineFunction("getCount", _SE(js_hand_VertexBuffer_getCount));
    handClass->defineFinalizeFunction(_SE(js_hand_VertexBuffer_finalize));
    handClass->install();

    v8::Isolate* isolate = se::ScriptEngine::getInstance()->getIsolate();
    v8::HandleScope scope(isolate);
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    v8::Local<v8::FunctionTemplate> raw = v8::FunctionTemplate::New(isolate, rawConstructor);
    raw->InstanceTemplate()->SetInternalFieldCount(1);
    raw->PrototypeTemplate()->Set(isolate, "setCount", v8::FunctionTemplate::New(isolate, rawSetCount));
    raw->PrototypeTemplate()->Set(isolate, "getCount", v8::FunctionTemplate::New(isolate, rawGetCount));
    bench->_getJSObject()
        ->Set(context, v8::String::NewFromUtf8Literal(isolate, "RawVertexBuffer"), raw->GetFunction(context).ToLocalChecked())
        .Check();
    bench->decRef();
    return true;
}

const char* const kLoops =
    "var table = new gfx.VertexBuffer(), hand = new bench.HandVertexBuffer(), raw = new bench.RawVertexBuffer();"
    "function setLoop(b) { return function (n) { for (var i = 0; i < n; ++i) b.setCount(i); }; }"
    "function getLoop(b) { return function (n) { var s = 0; for (var i = 0; i < n; ++i) s += b.getCount(); return s; }; }"
    "var loops = { tableSet: setLoop(table), handSet: setLoop(hand), rawSet: setLoop(raw),"
    "              tableGet: getLoop(table), handGet: getLoop(hand), rawGet: getLoop(raw) };";

// The three loops run alternately in every iteration, so clock and load changes of a
// shared machine fall on all of them alike.
void compare(benchmark::State& state, const char* tableName, const char* handName, const char* rawName) {
    se::Object* loops = kite::bench::startLoopsOnce({registerGfxModule, registerComparisons}, kLoops);
    se::Object* table = kite::bench::loopFunction(loops, tableName);
    se::Object* hand = kite::bench::loopFunction(loops, handName);
    se::Object* raw = kite::bench::loopFunction(loops, rawName);
    if (table == nullptr || hand == nullptr || raw == nullptr) {
        state.SkipWithError("no loop");
        return;
    }
    const se::ValueArray args{se::Value(kCallsPerLoop)};
    double tableSeconds = 0, handSeconds = 0, rawSeconds = 0;
    unsigned turn = 0;
    for (auto _ : state) {
        // Each loop goes first in turn: whichever runs first pays for the others' caches.
        switch (turn++ % 3) {
            case 0:
                tableSeconds += kite::bench::secondsOf(table, loops, args);
                handSeconds += kite::bench::secondsOf(hand, loops, args);
                rawSeconds += kite::bench::secondsOf(raw, loops, args);
                break;
            case 1:
                handSeconds += kite::bench::secondsOf(hand, loops, args);
                rawSeconds += kite::bench::secondsOf(raw, loops, args);
                tableSeconds += kite::bench::secondsOf(table, loops, args);
                break;
            default:
                rawSeconds += kite::bench::secondsOf(raw, loops, args);
                tableSeconds += kite::bench::secondsOf(table, loops, args);
                handSeconds += kite::bench::secondsOf(hand, loops, args);
                break;
        }
    }
    const double calls = static_cast<double>(state.iterations()) * kCallsPerLoop;
    state.counters["table_ns_per_call"] = tableSeconds * 1e9 / calls;
    state.counters["se_ns_per_call"] = handSeconds * 1e9 / calls;
    state.counters["raw_ns_per_call"] = rawSeconds * 1e9 / calls;
    state.counters["table_over_se"] = tableSeconds / handSeconds;
    state.counters["table_over_raw"] = tableSeconds / rawSeconds;
    table->decRef();
    hand->decRef();
    raw->decRef();
}

void BM_SetterWithOneNumber(benchmark::State& state) { compare(state, "tableSet", "handSet", "rawSet"); }
void BM_GetterWithResult(benchmark::State& state) { compare(state, "tableGet", "handGet", "rawGet"); }

}  // namespace

BENCHMARK(BM_SetterWithOneNumber);
BENCHMARK(BM_GetterWithResult);

BENCHMARK_MAIN();
