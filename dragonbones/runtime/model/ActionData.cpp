/*
 * Resets an action for reuse: its user data goes back to the pool, while bone and slot are only
 * forgotten.
 */
#include "dragonbones/runtime/model/ActionData.h"

#include "dragonbones/runtime/model/UserData.h"

namespace dragonBones {

void ActionData::clearObject() {
    if (data) {
        data->returnToPool();
    }
    type = ActionType::Play;
    name.clear();
    bone = nullptr;
    slot = nullptr;
    data = nullptr;
}

}  // namespace dragonBones
