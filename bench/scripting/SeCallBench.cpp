// One bound native call from script, bound through se and, next to it, the same call
// bound with raw V8 in the same machine. Each benchmark iteration runs a script loop of
// kCallsPerLoop calls of each; the counters give the time of one call of each and how
// much more the se call takes. Goal: se_over_raw_pct at most 10.
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/scripting/ScriptLoops.h"
#include "scripting/jswrapper/SeApi.h"

// The source path the failure lines name.
constexpr const char* kMessageSource = "bench/SeCallBench.cpp";

namespace {

// Passed to the script loops as n. Entering a loop from native code is timed too, but its cost is
// spread over these 1000 calls.
constexpr int kCallsPerLoop = 1000;

// The native object behind both SeCounter and RawCounter, so the two read loops fetch the same
// field; each sums 42 a thousand times, giving 42000.
struct Counter {
    double value = 42;
};

// Set by registerBenchModule before the script constructs a SeCounter; declared up here because
// the constructor binding names it.
se::Class* counterClass = nullptr;
v8::Global<v8::FunctionTemplate> rawCounterTemplate;

// ---- se bindings ----

bool js_bench_noop(se::State&) { return true; }
SE_BIND_FUNC(js_bench_noop)

bool js_bench_add(se::State& s) {
    const se::ValueArray& args = s.args();
    s.rval().setNumber(args[0].toNumber() + args[1].toNumber());
    return true;
}
SE_BIND_FUNC(js_bench_add)

bool js_bench_Counter_read(se::State& s) {
    auto* counter = static_cast<Counter*>(s.nativeThisObject());
    s.rval().setNumber(counter->value);
    return true;
}
SE_BIND_FUNC(js_bench_Counter_read)

bool js_bench_Counter_finalize(se::State& s) { return se::releaseFinalizedNative<Counter>(s); }
SE_BIND_FINALIZE_FUNC(js_bench_Counter_finalize)

bool js_bench_Counter_constructor(se::State& s) {
    se::adoptConstructedNative(s, new Counter());
    return true;
}
SE_BIND_CTOR(js_bench_Counter_constructor, counterClass, js_bench_Counter_finalize)

// ---- the same calls in raw V8 ----

void rawNoop(const v8::FunctionCallbackInfo<v8::Value>&) {}

// Converts both arguments as the se version does, with 0 standing in when a conversion throws. The
// loops call it with i and 2, so the last call of 1000 returns 999 + 2 = 1001.
void rawAdd(const v8::FunctionCallbackInfo<v8::Value>& info) {
    v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
    const double a = info[0]->NumberValue(context).FromMaybe(0);
    const double b = info[1]->NumberValue(context).FromMaybe(0);
    info.GetReturnValue().Set(a + b);
}

void rawCounterRead(const v8::FunctionCallbackInfo<v8::Value>& info) {
    auto* counter = static_cast<Counter*>(info.This()->GetAlignedPointerFromInternalField(0));
    info.GetReturnValue().Set(counter->value);
}

void rawCounterConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
    // Never collected in the benchmark: the instance lives as long as the machine.
    info.This()->SetAlignedPointerInInternalField(0, new Counter());
}

// Creates local handles throughout, so the caller must have a HandleScope open and a context
// entered.
void defineRawBindings(v8::Isolate* isolate, v8::Local<v8::Object> bench) {
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    auto set = [&](const char* name, v8::Local<v8::Value> value) {
        bench->Set(context, v8::String::NewFromUtf8(isolate, name).ToLocalChecked(), value).Check();
    };
    set("rawNoop", v8::FunctionTemplate::New(isolate, rawNoop)->GetFunction(context).ToLocalChecked());
    set("rawAdd", v8::FunctionTemplate::New(isolate, rawAdd)->GetFunction(context).ToLocalChecked());
    v8::Local<v8::FunctionTemplate> counter = v8::FunctionTemplate::New(isolate, rawCounterConstructor);
    // Reserves the slot at index 0 where rawCounterConstructor stores the Counter and
    // rawCounterRead finds it; both rely on this count being at least 1.
    counter->InstanceTemplate()->SetInternalFieldCount(1);
    counter->PrototypeTemplate()->Set(isolate, "read", v8::FunctionTemplate::New(isolate, rawCounterRead));
    rawCounterTemplate.Reset(isolate, counter);
    set("RawCounter", counter->GetFunction(context).ToLocalChecked());
}

// Handed to startLoopsOnce as a register callback, so the global bench object is complete before
// kLoops runs.
bool registerBenchModule(se::Object* global) {
    se::Object* bench = se::Object::createPlainObject();
    global->setProperty("bench", se::Value(bench));
    bench->defineFunction("seNoop", _SE(js_bench_noop));
    bench->defineFunction("seAdd", _SE(js_bench_add));
    counterClass = se::Class::create("SeCounter", bench, nullptr, _SE(js_bench_Counter_constructor));
    counterClass->defineFunction("read", _SE(js_bench_Counter_read));
    counterClass->defineFinalizeFunction(_SE(js_bench_Counter_finalize));
    counterClass->install();
    v8::Isolate* isolate = se::ScriptEngine::getInstance()->getIsolate();
    v8::HandleScope scope(isolate);
    defineRawBindings(isolate, bench->_getJSObject());
    // Gives up the reference from createPlainObject; the global's bench property keeps the object
    // alive. This has to follow the last use of the pointer.
    bench->decRef();
    return true;
}

// Declared with var so that loops becomes a property of the global object, where startLoopsOnce
// looks it up; let or const would not create one. Plain functions are first copied to a local f,
// which keeps the property lookup out of the timed loop, while read is called through its object
// because it needs this.
const char* const kLoops =
    "var seCounter = new bench.SeCounter(), rawCounter = new bench.RawCounter();"
    "var loops = {"
    "  seNoop(n) { var f = bench.seNoop; for (var i = 0; i < n; ++i) f(); },"
    "  rawNoop(n) { var f = bench.rawNoop; for (var i = 0; i < n; ++i) f(); },"
    "  seAdd(n) { var f = bench.seAdd, s = 0; for (var i = 0; i < n; ++i) s = f(i, 2); return s; },"
    "  rawAdd(n) { var f = bench.rawAdd, s = 0; for (var i = 0; i < n; ++i) s = f(i, 2); return s; },"
    "  seRead(n) { var c = seCounter, s = 0; for (var i = 0; i < n; ++i) s += c.read(); return s; },"
    "  rawRead(n) { var c = rawCounter, s = 0; for (var i = 0; i < n; ++i) s += c.read(); return s; },"
    "  emptyLoop(n) { var s = 0; for (var i = 0; i < n; ++i) s += i; return s; },"
    "};";

// Runs the raw and the se loop alternately within every iteration, so that changes of
// clock speed and load on a shared machine fall on both alike.
void compareLoops(benchmark::State& state, const char* rawName, const char* seName) {
    // Each benchmark comes through here, but only the first successful call starts the engine; the
    // later ones get the same loops object.
    se::Object* loops = kite::bench::startLoopsOnce({registerBenchModule}, kLoops);
    se::Object* rawLoop = kite::bench::loopFunction(loops, rawName);
    se::Object* seLoop = kite::bench::loopFunction(loops, seName);
    // A failed start also ends up here, since loopFunction turns a null loops object into a null
    // function.
    if (rawLoop == nullptr || seLoop == nullptr) {
        state.SkipWithError("no loop");
        return;
    }
    const se::ValueArray args{se::Value(kCallsPerLoop)};
    double rawSeconds = 0;
    double seSeconds = 0;
    for (auto _ : state) {
        rawSeconds += kite::bench::secondsOf(rawLoop, loops, args);
        seSeconds += kite::bench::secondsOf(seLoop, loops, args);
    }
    // Counts the calls made on each side, not both together: 500 iterations make 500,000 calls, so
    // 0.005 s in one side's loops comes out as 10 ns per call.
    const double calls = static_cast<double>(state.iterations()) * kCallsPerLoop;
    state.counters["raw_ns_per_call"] = rawSeconds * 1e9 / calls;
    state.counters["se_ns_per_call"] = seSeconds * 1e9 / calls;
    // At 20 ns raw and 22 ns through se this gives 10. Both times include the loop's own overhead,
    // which pulls the percentage towards zero, most of all for the cheapest calls.
    state.counters["se_over_raw_pct"] = (seSeconds / rawSeconds - 1.0) * 100.0;
    rawLoop->decRef();
    seLoop->decRef();
}

// Runs the same loop on both sides, so its percentage shows the noise of the measurement and its
// times show how much of the other figures is the bare loop.
void BM_EmptyLoop(benchmark::State& state) { compareLoops(state, "emptyLoop", "emptyLoop"); }
void BM_NoArguments(benchmark::State& state) { compareLoops(state, "rawNoop", "seNoop"); }
void BM_TwoNumbersAndResult(benchmark::State& state) { compareLoops(state, "rawAdd", "seAdd"); }
void BM_MethodReadingPrivateData(benchmark::State& state) { compareLoops(state, "rawRead", "seRead"); }

}  // namespace

BENCHMARK(BM_EmptyLoop);
BENCHMARK(BM_NoArguments);
BENCHMARK(BM_TwoNumbersAndResult);
BENCHMARK(BM_MethodReadingPrivateData);

BENCHMARK_MAIN();
