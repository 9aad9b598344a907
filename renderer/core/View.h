#pragma once

#include "foundation/Ref.h"
#include "foundation/math/Mat4.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kite {

class Vec3;

namespace renderer {

class FrameBuffer;
class Light;

// Everything the renderer needs to draw one picture. Views are reused frame after
// frame, so every extraction overwrites all the fields it is responsible for.
class View : public Ref {
public:
    struct Rect {
        float x = 0, y = 0, w = 1, h = 1;
    };

    View();
    ~View() override;

    // The camera's own z axis in world space (it points away from the viewing direction).
    void getForward(Vec3& out) const;
    // The camera position: the translation of the inverse view matrix.
    void getPosition(Vec3& out) const;

    int32_t id;
    Rect rect;
    float color[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    // A float, so a camera's clear depth of 0.5 clears to 0.5.
    float depth = 1;
    int32_t stencil = 1;
    int32_t cullingMask = 1;
    uint8_t clearFlags = 3;
    Mat4 matView;
    Mat4 matViewInv;
    Mat4 matProj;
    Mat4 matViewProj;
    Mat4 matInvViewProj;
    std::vector<std::string> stages;
    FrameBuffer* frameBuffer = nullptr;
    Light* shadowLight = nullptr;
};

}  // namespace renderer
}  // namespace kite
