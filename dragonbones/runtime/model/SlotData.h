/*
 * Holds one slot's data and the rule for who frees its colour: setColor takes ownership of what it
 * is given unless that is the shared default. clearObject, which the destructor runs too, gives up
 * the colour and the user data; the parent bone is only pointed at.
 */
#pragma once

#include <string>

#include "dragonbones/runtime/core/BaseObject.h"
#include "dragonbones/runtime/core/DragonBonesTypes.h"
#include "dragonbones/runtime/geom/ColorTransform.h"

namespace dragonBones {

class BoneData;
class UserData;

class SlotData : public BaseObject {
    DRAGONBONES_POOLED_CLASS(SlotData)

public:
    // Shared by every slot data without a colour of its own; never freed.
    static ColorTransform* getDefaultColor();
    static ColorTransform* createColor() { return new ColorTransform(); }

    SlotData() = default;
    ~SlotData() override { clearObject(); }

    BlendMode blendMode = BlendMode::Normal;
    int displayIndex = 0;
    int zOrder = 0;
    std::string name;
    ColorTransform* color = nullptr;  // owned unless it is the default colour
    UserData* userData = nullptr;
    BoneData* parent = nullptr;

    int getBlendMode() const { return static_cast<int>(blendMode); }
    // The number must already be a BlendMode value, as the cast accepts others too.
    void setBlendMode(int value) { blendMode = static_cast<BlendMode>(value); }
    ColorTransform* getColor() const { return color; }
    void setColor(ColorTransform* value);
    BoneData* getParent() const { return parent; }
    void setParent(BoneData* value) { parent = value; }
    UserData* getUserData() const { return userData; }
    void setUserData(UserData* value) { userData = value; }

protected:
    void clearObject() override;
};

}  // namespace dragonBones
