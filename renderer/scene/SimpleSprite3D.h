#pragma once

#include "renderer/scene/AssemblerSprite.h"

namespace kite {
namespace renderer {

// A quad in a 3D format: its four corners with z = 0.
class SimpleSprite3D final : public AssemblerSprite {
public:
    void generateLocalVertices() override;
};

}  // namespace renderer
}  // namespace kite
