#pragma once

#include "renderer/scene/AssemblerSprite.h"

namespace kite {
namespace renderer {

// A 9-slice sprite: 16 local vertices, one per grid crossing.
class SlicedSprite2D final : public AssemblerSprite {
public:
    void generateLocalVertices() override;
};

}  // namespace renderer
}  // namespace kite
