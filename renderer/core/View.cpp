/*
 * Numbers views and works out a camera's direction and position from matView alone, without
 * reading the stored matViewInv.
 */
#include "renderer/core/View.h"

#include "foundation/math/Vec3.h"

namespace kite {
namespace renderer {

namespace {
int32_t takeViewId() {
    static int32_t counter = 0;
    return counter++;
}
}  // namespace

View::View() : id(takeViewId()) {}

View::~View() = default;

void View::getForward(Vec3& out) const { out.set(matView.m[2], matView.m[6], matView.m[10]); }

void View::getPosition(Vec3& out) const {
    // Inverted in a copy, so matView stays as it is.
    Mat4 inverse = matView;
    inverse.inverse();
    out.set(inverse.m[12], inverse.m[13], inverse.m[14]);
}

}  // namespace renderer
}  // namespace kite
