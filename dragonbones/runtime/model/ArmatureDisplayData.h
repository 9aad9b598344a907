/*
 * Defines the display that shows a child armature in a slot. Construction and destruction both go
 * through clearObject, which restores the defaults.
 */
#pragma once

#include <vector>

#include "dragonbones/runtime/model/DisplayData.h"

namespace dragonBones {

class ActionData;
class ArmatureData;

class ArmatureDisplayData : public DisplayData {
    DRAGONBONES_POOLED_CLASS(ArmatureDisplayData)

public:
    ArmatureDisplayData() { clearObject(); }
    ~ArmatureDisplayData() override { clearObject(); }

    bool inheritAnimation = true;
    std::vector<ActionData*> actions;  // owned; replace the child's default actions
    ArmatureData* armature = nullptr;

    // The value must not be null, because clearObject calls returnToPool on each entry.
    void addAction(ActionData* value) { actions.push_back(value); }

protected:
    void clearObject() override;
};

}  // namespace dragonBones
