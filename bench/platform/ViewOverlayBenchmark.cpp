// A game frame with an SDK dialog on screen against the same frame without it, in one run:
//   cmake --build build --target view_overlay_benchmark && build/bench/view_overlay_benchmark
// The "ratio" counter is the frame's cost with the dialog over its cost without; the views
// are not drawn to their texture again ("uploads" stays 0) because the tree does not change.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <chrono>
#include <memory>

#include "host/device/Screen.h"
#include "host/gl/GLSurface.h"
#include "host/ui/Window.h"
#include "platform/ViewOverlay.h"
#include "publisher-sdk/widget/QLDialogBox.h"

namespace {

using Clock = std::chrono::steady_clock;

// Draws a game-like frame into an offscreen framebuffer, alone and with the view overlay on top,
// and adds up the time of each kind. GameFrame holds the GL objects and the drawing; the benchmark
// sets up the screen, window and dialog, then runs both frames in each iteration. A GL context
// must be current before a GameFrame is built, because its constructor already makes GL calls. The
// dialog is shown and drawn once before the upload count is noted and the timing starts.
const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 corner;
uniform vec4 rect;
void main() { gl_Position = vec4(rect.xy + corner * rect.zw, 0.0, 1.0); })";
const char* kFragment = R"(#version 300 es
precision mediump float;
uniform vec4 tint;
out vec4 colour;
void main() { colour = tint; })";

GLuint shader(GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}

// The game's own drawing: a cleared screen and a thousand sprites, one draw each.
struct GameFrame {
    GLuint framebuffer = 0, colour = 0, program = 0, vao = 0, vbo = 0;
    GLint rect = -1, tint = -1;
    int width, height;

    GameFrame(int w, int h) : width(w), height(h) {
        glGenRenderbuffers(1, &colour);
        // A renderbuffer is enough here, since this code neither samples the colour image nor
        // reads it back.
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        program = glCreateProgram();
        glAttachShader(program, shader(GL_VERTEX_SHADER, kVertex));
        glAttachShader(program, shader(GL_FRAGMENT_SHADER, kFragment));
        glLinkProgram(program);
        rect = glGetUniformLocation(program, "rect");
        tint = glGetUniformLocation(program, "tint");
        // Strip order: (0,0), (1,0), (0,1), (1,1) give two triangles that fill the unit square.
        // The vertex shader scales it by rect.zw and moves it by rect.xy, in clip space.
        const GLfloat corners[] = {0, 0, 1, 0, 0, 1, 1, 1};
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        // Index 0 matches the shader's layout location. The vertex array records this setup, so
        // draw() only has to bind vao.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    }

    void draw() {
        // Target, viewport, program, vertex array and blending are set again in each frame, so the
        // drawing does not depend on what the overlay's drawing left bound.
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, width, height);
        glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(program);
        glBindVertexArray(vao);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        for (int i = 0; i < 1000; ++i) {
            // A grid of 40 columns and 25 rows. Sprite 41 has column 1 and row 1, so it starts at
            // (-0.95, -0.92). Sprites are 0.1 wide but 0.05 apart, so neighbours overlap and
            // blend.
            const float x = -1.0f + (i % 40) * 0.05f;
            const float y = -1.0f + (i / 40) * 0.08f;
            glUniform4f(rect, x, y, 0.1f, 0.1f);
            glUniform4f(tint, (i % 7) / 7.0f, (i % 11) / 11.0f, 0.5f, 0.8f);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
    }
};

void BM_GameFrameWithAndWithoutDialog(benchmark::State& state) {
    // 375 x 667 at scale 2 is 750 x 1334, the pixel size given to the surface and to GameFrame.
    // The window takes its bounds from the screen, so this has to come first.
    kite::host::Screen::getMain().setSize(kite::host::Size{375, 667});
    kite::host::Screen::getMain().setScale(2.0);
    kite::GLSurface::Options options;
    options.width = 750;
    options.height = 1334;
    auto surface = kite::GLSurface::create(options);
    if (!surface || !surface->makeCurrent()) {
        state.SkipWithError("no GL context");
        return;
    }
    kite::host::Window window(kite::host::Screen::getMain().getBounds());
    window.addSubview(std::make_shared<kite::host::View>(window.getBounds()));  // the game's view
    window.makeKeyAndVisible();
    auto box = kite::sdk::QLDialogBox::initWithTitle("温馨提示", "您的账号已在其他设备登录，请确认是否为本人操作。", 1, nullptr);
    box->addAction({kite::sdk::QLDialogAction::initWithTitle("取消", nullptr),
                    kite::sdk::QLDialogAction::initWithTitle("确定", nullptr)});

    GameFrame game(750, 1334);
    kite::ViewOverlay& overlay = kite::ViewOverlay::getShared();
    double without = 0.0, with = 0.0;
    auto frame = [&](bool dialog) {
        const auto start = Clock::now();
        game.draw();
        if (dialog) overlay.drawOver(game.framebuffer, game.width, game.height);
        // Waits for the GL work inside the timed span. Without it the clock would mostly see
        // commands being queued, and one frame's work could run into the next frame's time.
        glFinish();
        return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    };
    box->show();
    // The one upload of the tree, outside the measured frames; the frame without the
    // dialog is the game's drawing alone.
    frame(true);
    const uint64_t uploadsBefore = overlay.getUploadCount();
    for (auto _ : state) {
        // Both kinds run in turn within one iteration, so a slow drift of the machine touches both
        // sums alike. The benchmark's own time therefore covers the pair; the counters tell the
        // two apart.
        without += frame(false);
        with += frame(true);
    }
    state.counters["without_us"] = without / state.iterations();
    state.counters["with_us"] = with / state.iterations();
    // Both sums hold the same number of frames, so their quotient equals that of the averages: 300
    // over 200 gives 1.5.
    state.counters["ratio"] = with / without;
    state.counters["uploads"] = static_cast<double>(overlay.getUploadCount() - uploadsBefore);
    // The overlay is shared and outlives this function, while the surface ends with it. The
    // release comes while the surface still exists.
    overlay.release();
}
BENCHMARK(BM_GameFrameWithAndWithoutDialog)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
