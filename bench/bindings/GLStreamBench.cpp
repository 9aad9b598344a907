// Ten thousand sprite-sized draws (a uniform offset and a six-vertex draw each) per frame,
// in the same run: packed by script into one `_flushCommands` batch, as direct `__gl`
// calls, and as the same GL calls from C++. Each frame ends with glFinish, so all pay the
// same rasterisation. The counters give the time of one frame each and the ratios
// flush/native (the `_flushCommands` call on a packed frame; goal at most 1.5),
// stream/native (packing in script as well, which the interpreter-only engine pays
// per element) and direct/native (goal at most 3).
//
// bare/native is the direct loop once more, calling two native functions that do nothing
// instead of the `gl` ones: what the engine alone costs for that script, its arithmetic
// and its two calls per draw. It is the floor under direct/native that no binding can go
// below; direct minus bare is what the bindings and their GL calls add.
//
//   cmake --build build --target gl_stream_bench && build/bench/gl_stream_bench
#include <GLES3/gl3.h>

#include <chrono>
#include <memory>

#include <benchmark/benchmark.h>

#include "bench/scripting/ScriptLoops.h"
#include "bindings/core/GlobalFunctions.h"
#include "bindings/core/ModuleCallbacks.h"
#include "host/gl/GLSurface.h"
#include "renderer/gfx/GLDispatch.h"
#include "scripting/jswrapper/SeApi.h"

namespace {

using kite::renderer::gl;

constexpr int kDrawsPerFrame = 10000;

// The scene: one program with an offset uniform, one six-vertex quad, a small target.
const char* const kLoops = R"(
var loops = (function () {
var gl = __gl;
var bare = __bareCalls;
function shader(type, source) {
    var s = gl.createShader(type); gl.shaderSource(s, source); gl.compileShader(s); return s;
}
var program = gl.createProgram();
gl.attachShader(program, shader(0x8B31, 'attribute vec2 p; uniform vec2 o;'
    + ' void main() { gl_Position = vec4(p * 0.01 + o, 0.0, 1.0); }'));
gl.attachShader(program, shader(0x8B30, 'precision mediump float; void main() { gl_FragColor = vec4(1.0); }'));
gl.bindAttribLocation(program, 0, 'p');
gl.linkProgram(program);
gl.useProgram(program);
var offset = gl.getUniformLocation(program, 'o');
var quad = gl.createBuffer();
gl.bindBuffer(34962, quad);
gl.bufferData(34962, new Float32Array([0, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 1]), 35044);
gl.enableVertexAttribArray(0);
gl.vertexAttribPointer(0, 2, 5126, false, 8, 0);
var stream = new Float32Array(8 * 10000);
return {
    stream: function (n) {
        var at = 0;
        for (var i = 0; i < n; ++i) {
            stream[at] = 71; stream[at + 1] = offset; stream[at + 2] = (i % 100) * 0.02 - 1;
            stream[at + 3] = (i / 100) * 0.02 - 1;
            stream[at + 4] = 38; stream[at + 5] = 4; stream[at + 6] = 0; stream[at + 7] = 6;
            at += 8;
        }
        gl._flushCommands(at, stream, 0);
        gl.finish();
    },
    flush: function (n) {
        gl._flushCommands(n * 8, stream, 0);
        gl.finish();
    },
    direct: function (n) {
        for (var i = 0; i < n; ++i) {
            gl.uniform2f(offset, (i % 100) * 0.02 - 1, (i / 100) * 0.02 - 1);
            gl.drawArrays(4, 0, 6);
        }
        gl.finish();
    },
    bare: function (n) {
        for (var i = 0; i < n; ++i) {
            bare.uniform2f(offset, (i % 100) * 0.02 - 1, (i / 100) * 0.02 - 1);
            bare.drawArrays(4, 0, 6);
        }
        gl.finish();
    },
    location: function () { return offset; }
};
})();
)";

void doNothing(const v8::FunctionCallbackInfo<v8::Value>&) {}

// `__bareCalls`: an object whose two functions, named as the `gl` ones the loop calls, do
// nothing.
bool registerBareCalls(se::Object* global) {
    se::Object* bare = se::Object::createPlainObject();
    bool ok = bare->defineFunction("uniform2f", &doNothing) && bare->defineFunction("drawArrays", &doNothing) &&
              global->setProperty("__bareCalls", se::Value(bare));
    bare->decRef();
    return ok;
}

GLint offsetLocation(se::Object* loops) {
    se::Object* location = kite::bench::loopFunction(loops, "location");
    se::Value value;
    location->call({}, loops, &value);
    location->decRef();
    return value.toInt32();
}

double nativeFrame(GLint location, int draws) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < draws; ++i) {
        gl.Uniform2f(location, float(i % 100) * 0.02f - 1.0f, float(i / 100.0) * 0.02f - 1.0f);
        gl.DrawArrays(GL_TRIANGLES, 0, 6);
    }
    gl.Finish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SpriteDrawsPerFrame(benchmark::State& state) {
    static std::unique_ptr<kite::GLSurface> surface = [] {
        kite::GLSurface::Options options;
        options.width = 64;
        options.height = 64;
        return kite::GLSurface::create(options);
    }();
    if (surface == nullptr || !surface->makeCurrent()) {
        state.SkipWithError("no GL context");
        return;
    }
    se::Object* loops = kite::bench::startLoopsOnce({jsb_register_global_variables, JSB_register_opengl, registerBareCalls}, kLoops);
    enum Way { kStream, kFlush, kDirect, kBare, kNative, kWays };
    static constexpr const char* kLoopNames[] = {"stream", "flush", "direct", "bare"};
    se::Object* loopOf[kNative] = {};
    for (int way = 0; way < kNative; ++way) {
        loopOf[way] = loops != nullptr ? kite::bench::loopFunction(loops, kLoopNames[way]) : nullptr;
        if (loopOf[way] == nullptr) {
            state.SkipWithError("no loop");
            return;
        }
    }
    const GLint location = offsetLocation(loops);
    const se::ValueArray args{se::Value(kDrawsPerFrame)};
    double seconds[kWays] = {};
    unsigned turn = 0;
    for (auto _ : state) {
        // Each way goes first in turn, so none always finds the others' work in the queue.
        for (int step = 0; step < kWays; ++step) {
            const int way = static_cast<int>((turn + step) % kWays);
            seconds[way] += way == kNative ? nativeFrame(location, kDrawsPerFrame)
                                           : kite::bench::secondsOf(loopOf[way], loops, args);
        }
        ++turn;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["stream_ms_per_frame"] = seconds[kStream] * 1e3 / frames;
    state.counters["direct_ms_per_frame"] = seconds[kDirect] * 1e3 / frames;
    state.counters["bare_ms_per_frame"] = seconds[kBare] * 1e3 / frames;
    state.counters["native_ms_per_frame"] = seconds[kNative] * 1e3 / frames;
    state.counters["flush_ms_per_frame"] = seconds[kFlush] * 1e3 / frames;
    state.counters["flush_over_native"] = seconds[kFlush] / seconds[kNative];
    state.counters["stream_over_native"] = seconds[kStream] / seconds[kNative];
    state.counters["direct_over_native"] = seconds[kDirect] / seconds[kNative];
    state.counters["bare_over_native"] = seconds[kBare] / seconds[kNative];
    for (se::Object* loop : loopOf) loop->decRef();
}

}  // namespace

BENCHMARK(BM_SpriteDrawsPerFrame)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
