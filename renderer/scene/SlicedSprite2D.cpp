#include "renderer/scene/SlicedSprite2D.h"

namespace kite {
namespace renderer {

void SlicedSprite2D::generateLocalVertices() {
    writeSlicedGrid(false);
}

}  // namespace renderer
}  // namespace kite
