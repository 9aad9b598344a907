#pragma once

#include "renderer/scene/AssemblerSprite.h"

namespace kite {
namespace renderer {

// A 9-slice sprite in a 3D format: the grid with z = 0.
class SlicedSprite3D final : public AssemblerSprite {
public:
    void generateLocalVertices() override;
};

}  // namespace renderer
}  // namespace kite
