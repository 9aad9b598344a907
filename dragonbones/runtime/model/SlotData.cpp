/*
 * Gives a slot data its colour and resets it for the pool, deleting a colour only when the slot
 * owns it.
 */
#include "dragonbones/runtime/model/SlotData.h"

#include "dragonbones/runtime/model/UserData.h"

namespace dragonBones {

ColorTransform* SlotData::getDefaultColor() {
    static ColorTransform* const defaultColor = new ColorTransform();
    return defaultColor;
}

void SlotData::setColor(ColorTransform* value) {
    // Setting the colour already held must not delete it, since it is kept.
    if (color && color != getDefaultColor() && color != value) {
        delete color;
    }
    color = value;
}

void SlotData::clearObject() {
    if (userData) {
        userData->returnToPool();
    }
    setColor(nullptr);
    blendMode = BlendMode::Normal;
    displayIndex = 0;
    zOrder = 0;
    name.clear();
    userData = nullptr;
    parent = nullptr;
}

}  // namespace dragonBones
