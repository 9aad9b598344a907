// Ten thousand sprite-sized draws (a uniform offset and a six-vertex draw each) per frame,
// in the same run: packed by script into one `_flushCommands` batch, as direct `__gl`
// calls, and as the same GL calls from C++. Each frame ends with glFinish, so all pay the
// same rasterisation. The counters give the time of one frame each and the ratios
// flush/native (the `_flushCommands` call on a packed frame; goal at most 1.5),
// stream/native (packing in script as well, which the interpreter-only engine pays
// per element) and direct/native (goal at most 3).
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
    location: function () { return offset; }
};
})();
)";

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
    se::Object* loops = kite::bench::startLoopsOnce({jsb_register_global_variables, JSB_register_opengl}, kLoops);
    se::Object* stream = loops != nullptr ? kite::bench::loopFunction(loops, "stream") : nullptr;
    se::Object* direct = loops != nullptr ? kite::bench::loopFunction(loops, "direct") : nullptr;
    se::Object* flush = loops != nullptr ? kite::bench::loopFunction(loops, "flush") : nullptr;
    if (stream == nullptr || direct == nullptr || flush == nullptr) {
        state.SkipWithError("no loop");
        return;
    }
    const GLint location = offsetLocation(loops);
    const se::ValueArray args{se::Value(kDrawsPerFrame)};
    double streamSeconds = 0, directSeconds = 0, nativeSeconds = 0, flushSeconds = 0;
    unsigned turn = 0;
    for (auto _ : state) {
        // Each way goes first in turn, so none always finds the others' work in the queue.
        switch (turn++ % 3) {
            case 0:
                streamSeconds += kite::bench::secondsOf(stream, loops, args);
                flushSeconds += kite::bench::secondsOf(flush, loops, args);
                directSeconds += kite::bench::secondsOf(direct, loops, args);
                nativeSeconds += nativeFrame(location, kDrawsPerFrame);
                break;
            case 1:
                directSeconds += kite::bench::secondsOf(direct, loops, args);
                nativeSeconds += nativeFrame(location, kDrawsPerFrame);
                streamSeconds += kite::bench::secondsOf(stream, loops, args);
                flushSeconds += kite::bench::secondsOf(flush, loops, args);
                break;
            default:
                streamSeconds += kite::bench::secondsOf(stream, loops, args);
                nativeSeconds += nativeFrame(location, kDrawsPerFrame);
                flushSeconds += kite::bench::secondsOf(flush, loops, args);
                directSeconds += kite::bench::secondsOf(direct, loops, args);
                break;
        }
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["stream_ms_per_frame"] = streamSeconds * 1e3 / frames;
    state.counters["direct_ms_per_frame"] = directSeconds * 1e3 / frames;
    state.counters["native_ms_per_frame"] = nativeSeconds * 1e3 / frames;
    state.counters["flush_ms_per_frame"] = flushSeconds * 1e3 / frames;
    state.counters["flush_over_native"] = flushSeconds / nativeSeconds;
    state.counters["stream_over_native"] = streamSeconds / nativeSeconds;
    state.counters["direct_over_native"] = directSeconds / nativeSeconds;
    stream->decRef();
    direct->decRef();
    flush->decRef();
}

}  // namespace

BENCHMARK(BM_SpriteDrawsPerFrame)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
