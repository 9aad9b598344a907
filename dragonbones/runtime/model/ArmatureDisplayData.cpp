/*
 * Resets an armature display for reuse, giving back the actions it owns while merely dropping its
 * link to the child armature.
 */
#include "dragonbones/runtime/model/ArmatureDisplayData.h"

#include "dragonbones/runtime/model/ActionData.h"

namespace dragonBones {

void ArmatureDisplayData::clearObject() {
    DisplayData::clearObject();
    for (ActionData* action : actions) {
        action->returnToPool();
    }
    type = DisplayType::Armature;
    inheritAnimation = true;
    actions.clear();
    armature = nullptr;
}

}  // namespace dragonBones
