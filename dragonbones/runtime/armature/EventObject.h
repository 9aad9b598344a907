#pragma once

#include <string>

#include "dragonbones/runtime/core/BaseObject.h"

namespace dragonBones {

class ActionData;
class AnimationState;
class Armature;
class Bone;
class Slot;
class UserData;

// One event an armature raised (animation state changes, frame and sound events) or
// one action it will run.
class EventObject : public BaseObject {
    DRAGONBONES_POOLED_CLASS(EventObject)

public:
    static const char* const START;
    static const char* const LOOP_COMPLETE;
    static const char* const COMPLETE;
    static const char* const FADE_IN;
    static const char* const FADE_IN_COMPLETE;
    static const char* const FADE_OUT;
    static const char* const FADE_OUT_COMPLETE;
    static const char* const FRAME_EVENT;
    static const char* const SOUND_EVENT;

    // Fills the event of a frame or sound action: its kind, name, armature, data and the
    // bone and slot it names, found in the armature.
    static void actionDataToInstance(const ActionData* data, EventObject* instance, Armature* armature);

    EventObject() = default;
    ~EventObject() override { clearObject(); }

    float time = 0.0f;
    std::string type;
    std::string name;
    Armature* armature = nullptr;
    Bone* bone = nullptr;
    Slot* slot = nullptr;
    AnimationState* animationState = nullptr;
    const ActionData* actionData = nullptr;
    UserData* data = nullptr;  // not owned

protected:
    void clearObject() override {
        time = 0.0f;
        type.clear();
        name.clear();
        armature = nullptr;
        bone = nullptr;
        slot = nullptr;
        animationState = nullptr;
        actionData = nullptr;
        data = nullptr;
    }
};

}  // namespace dragonBones
