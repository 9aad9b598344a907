#include "renderer/scene/SlicedSprite3D.h"

namespace kite {
namespace renderer {

void SlicedSprite3D::generateLocalVertices() {
    writeSlicedGrid(true);
}

}  // namespace renderer
}  // namespace kite
