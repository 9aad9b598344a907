#pragma once

#include "foundation/AutoreleasePool.h"
#include "host/gl/GLSurface.h"
#include "renderer/gfx/DeviceGraphics.h"
#include "renderer/gfx/FrameBuffer.h"
#include "renderer/gfx/Program.h"
#include "renderer/gfx/RenderBuffer.h"
#include "renderer/gfx/Texture2D.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace kite {
namespace renderer {
namespace test {

// One headless GL context for the whole test binary, current on the main thread.
GLSurface& sharedSurface();

// A fresh device and GL state cache for every test, drawing into the GL context of the
// host layer; objects made with create() live until the test's pool is cleared.
class GfxTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    DeviceGraphics* device = nullptr;
    std::unique_ptr<AutoreleasePool> pool;
};

// Everything written to standard output while it lives (the renderer's log lines).
class CapturedLog {
public:
    CapturedLog();
    ~CapturedLog();
    // Stops capturing and returns the text; later calls return the same text.
    const std::string& text();

private:
    bool _capturing = true;
    std::string _text;
};

// A linked program made from GLSL ES sources; null (with a test failure) when it fails.
Program* makeProgram(DeviceGraphics* device, const char* vertexSource, const char* fragmentSource);

// Draws vertex colours: a_position (xy), a_uv0, a_color; z comes from u_depth.
extern const char* const kColorVertexShader;
extern const char* const kColorFragmentShader;
// Samples u_texture at a_uv0.
extern const char* const kTextureFragmentShader;

// One vertex of VertexFormat::PosUvColor.
struct Vertex {
    float x, y, u, v;
    std::array<uint8_t, 4> color;
};

// The four corners (counter-clockwise triangles when drawn with kQuadIndices).
std::vector<Vertex> quad(float left, float bottom, float right, float top, std::array<uint8_t, 4> color,
                         float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1);
// Two triangles as a triangle list of six vertices.
std::vector<Vertex> quadTriangles(float left, float bottom, float right, float top, std::array<uint8_t, 4> color,
                                  float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1);

// An offscreen target of RGBA8 colour (a texture) and depth-stencil (a render buffer).
class OffscreenTarget {
public:
    OffscreenTarget(DeviceGraphics* device, uint16_t width, uint16_t height);
    ~OffscreenTarget();
    FrameBuffer* frameBuffer() const { return _frameBuffer; }
    Texture2D* colour() const { return _colour; }
    // The RGBA of one pixel, x from the left and y from the bottom.
    std::array<uint8_t, 4> pixel(int x, int y) const;

private:
    DeviceGraphics* _device;
    FrameBuffer* _frameBuffer;
    Texture2D* _colour;
    RenderBuffer* _depthStencil;
};

}  // namespace test
}  // namespace renderer
}  // namespace kite
