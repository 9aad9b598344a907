#pragma once

#include <map>
#include <string>
#include <vector>

#include "dragonbones/runtime/core/BaseObject.h"

namespace dragonBones {

class ArmatureData;
class DisplayData;

// The displays each slot can show under one skin. The skin owns its display data; a
// null entry keeps a display index empty.
class SkinData : public BaseObject {
    DRAGONBONES_POOLED_CLASS(SkinData)

public:
    SkinData() = default;
    ~SkinData() override { clearObject(); }

    std::string name;
    std::map<std::string, std::vector<DisplayData*>> displays;
    ArmatureData* parent = nullptr;

    void addDisplay(const std::string& slotName, DisplayData* value);
    DisplayData* getDisplay(const std::string& slotName, const std::string& displayName) const;
    const std::vector<DisplayData*>* getDisplays(const std::string& slotName) const;

protected:
    void clearObject() override;
};

}  // namespace dragonBones
