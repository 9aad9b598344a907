#pragma once

#include <vector>

#include "dragonbones/runtime/armature/Slot.h"

namespace dragonBones {

// Keeps what an engine slot would draw: the current mesh vertices in armature space and
// how often each hook ran.
class HeadlessSlot : public Slot {
    DRAGONBONES_POOLED_CLASS(HeadlessSlot)

public:
    HeadlessSlot() = default;
    ~HeadlessSlot() override { clearObject(); }

    enum Hook { Frame, Deform, Transform, Visible, Blend, Color, Display, HookCount };
    unsigned int hookCalls[HookCount] = {};
    std::vector<float> vertices;  // x, y pairs of the shown mesh

    void initDisplay(void*, bool) override {}
    void disposeDisplay(void*, bool) override {}
    void onUpdateDisplay() override {}
    void addDisplay() override { ++hookCalls[Display]; }
    void replaceDisplay(void*, bool) override { ++hookCalls[Display]; }
    void removeDisplay() override { ++hookCalls[Display]; }
    void updateZOrder() override {}
    void rebuildFrame() override;
    void deformMesh() override;
    void updateLocalMatrix() override { ++hookCalls[Transform]; }
    void setIdentityTransform() override {}
    void syncVisible() override { ++hookCalls[Visible]; }
    void propagateBlendMode() override { ++hookCalls[Blend]; }
    void _updateColor() override { ++hookCalls[Color]; }

protected:
    void clearObject() override;
};

}  // namespace dragonBones
