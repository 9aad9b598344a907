#pragma once

#include <cstdint>

namespace kite {

// The offscreen render target that frames would be drawn through when the application
// renders through it. Nothing turns that on, so its GL objects are never made: the
// names stay 0 and the locations -1, and draw has nothing to show.
class RenderTexture {
public:
    RenderTexture(int32_t width, int32_t height);
    ~RenderTexture();
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    // Binds the target's framebuffer and sets the viewport to the target's size.
    void prepare();
    // Copies the target to the main framebuffer; nothing while the target was never made.
    void draw();

    int32_t getScreenWidth() const { return _screenWidth; }
    int32_t getScreenHeight() const { return _screenHeight; }

private:
    int32_t _screenWidth;
    int32_t _screenHeight;
    int32_t _width = 0;
    int32_t _height = 0;
    uint32_t _program = 0;
    uint32_t _vertexArray = 0;
    uint32_t _vertexBuffer = 0;
    uint32_t _indexBuffer = 0;
    uint32_t _texture = 0;
    uint32_t _framebuffer = 0;
    uint32_t _depthBuffer = 0;
    uint32_t _stencilBuffer = 0;
    int32_t _positionLocation = -1;
    int32_t _texcoordLocation = -1;
    int32_t _samplerLocation = -1;
};

}  // namespace kite
