#pragma once

namespace spine {

// How a bone inherits its parent's transform; values outside the list pose as Normal.
// Its type is fixed: script may store any unsigned number in it.
enum TransformMode : unsigned {
    TransformMode_Normal = 0,
    TransformMode_OnlyTranslation = 1,
    TransformMode_NoRotationOrReflection = 2,
    TransformMode_NoScale = 3,
    TransformMode_NoScaleOrReflection = 4,
};

}  // namespace spine
