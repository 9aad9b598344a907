/*
 * Stores a skin's displays in a list per slot name and returns them to the pool on clearing.
 */
#include "dragonbones/runtime/model/SkinData.h"

#include "dragonbones/runtime/model/DisplayData.h"

namespace dragonBones {

void SkinData::addDisplay(const std::string& slotName, DisplayData* value) {
    if (value) {
        value->parent = this;
    }
    // Null is stored as well, so an empty entry keeps its index in the slot's list; readers must
    // check for it.
    displays[slotName].push_back(value);
}

DisplayData* SkinData::getDisplay(const std::string& slotName, const std::string& displayName) const {
    const auto* list = getDisplays(slotName);
    if (!list) {
        return nullptr;
    }
    // Names may repeat within a slot, and the first match wins.
    for (DisplayData* display : *list) {
        if (display && display->name == displayName) {
            return display;
        }
    }
    return nullptr;
}

const std::vector<DisplayData*>* SkinData::getDisplays(const std::string& slotName) const {
    auto found = displays.find(slotName);
    // The pointer leads to the live list, so it must not be used after clearObject.
    return found == displays.end() ? nullptr : &found->second;
}

void SkinData::clearObject() {
    for (auto& entry : displays) {
        for (DisplayData* display : entry.second) {
            if (display) {
                display->returnToPool();
            }
        }
    }
    name.clear();
    displays.clear();
    parent = nullptr;
}

}  // namespace dragonBones
