/*
 * Fixes at construction whether a step counts as a bone; by default it does not.
 */
#include "spine/runtime/Updatable.h"

namespace spine {

Updatable::Updatable() : _bone(false) {}
Updatable::Updatable(bool bone) : _bone(bone) {}
Updatable::~Updatable() = default;

}  // namespace spine
