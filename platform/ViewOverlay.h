#pragma once

#include <cstdint>

namespace kite {

// Draws the host's views that lie above the game (the SDK's screens) over a framebuffer
// with GL: the views are drawn to a texture again only when something they show changed,
// and only the region of the screen they cover is blended each frame. The engine's GL state
// is left as it was found.
class ViewOverlay {
public:
    static ViewOverlay& getShared();

    // Over the framebuffer of the size in pixels; nothing while no view lies above the game.
    void drawOver(uint32_t framebuffer, int width, int height);
    // How many times the views were drawn to the texture (for the benchmark's check).
    uint64_t getUploadCount() const { return _uploads; }
    // Whether any window shows a view besides the game's.
    static bool hasViewsAboveGame();
    // Frees the GL objects; the context they were made in must be current.
    void release();

private:
    struct Box {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x1 <= x0 || y1 <= y0; }
    };
    bool ensureObjects();
    void upload(int width, int height);
    void drawQuad(int width, int height);

    uint32_t _program = 0;
    uint32_t _texture = 0;
    uint32_t _vao = 0;
    uint32_t _vbo = 0;
    int _scaleLocation = -1;
    int _offsetLocation = -1;
    int _samplerLocation = -1;
    uint64_t _revision = 0;
    int _width = 0;
    int _height = 0;
    Box _box;
    uint64_t _uploads = 0;
};

}  // namespace kite
