/*
 * Adds the settings of an IK constraint to the common bone links. clearObject restores the same
 * values as the field initialisers, so a reused object starts like a new one.
 */
#pragma once

#include "dragonbones/runtime/model/ConstraintData.h"

namespace dragonBones {

class IKConstraintData : public ConstraintData {
    DRAGONBONES_POOLED_CLASS(IKConstraintData)

public:
    IKConstraintData() { clearObject(); }
    ~IKConstraintData() override { clearObject(); }

    bool scaleEnabled = false;
    bool bendPositive = true;
    float weight = 1.0f;

protected:
    void clearObject() override {
        ConstraintData::clearObject();
        scaleEnabled = false;
        bendPositive = true;
        weight = 1.0f;
    }
};

}  // namespace dragonBones
