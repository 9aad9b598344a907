/*
 * Resets a bone to its defaults for reuse.
 */
#include "dragonbones/runtime/model/BoneData.h"

#include "dragonbones/runtime/model/UserData.h"

namespace dragonBones {

void BoneData::clearObject() {
    if (userData) {
        userData->returnToPool();
    }
    inheritTranslation = inheritRotation = inheritScale = inheritReflection = true;
    length = 0.0f;
    name.clear();
    transform.identity();
    // Nulling this keeps a later clear, such as the destructor's, from returning the same object
    // twice.
    userData = nullptr;
    parent = nullptr;
}

}  // namespace dragonBones
