#include "spine/runtime/Updatable.h"

namespace spine {

Updatable::Updatable() = default;
Updatable::~Updatable() = default;

}  // namespace spine
