/*
 * Gives the abstract easing base its default constructor and destructor.
 */
#include "spine/runtime/Interpolation.h"

namespace spine {

Interpolation::Interpolation() = default;
Interpolation::~Interpolation() = default;

}  // namespace spine
