/*
 * Defines the event type names and turns an action's data into an event, resolving the bone and
 * slot it names against the armature given.
 */
#include "dragonbones/runtime/armature/EventObject.h"

#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/model/ActionData.h"
#include "dragonbones/runtime/model/BoneData.h"
#include "dragonbones/runtime/model/SlotData.h"

namespace dragonBones {

const char* const EventObject::START = "start";
const char* const EventObject::LOOP_COMPLETE = "loopComplete";
const char* const EventObject::COMPLETE = "complete";
const char* const EventObject::FADE_IN = "fadeIn";
const char* const EventObject::FADE_IN_COMPLETE = "fadeInComplete";
const char* const EventObject::FADE_OUT = "fadeOut";
const char* const EventObject::FADE_OUT_COMPLETE = "fadeOutComplete";
const char* const EventObject::FRAME_EVENT = "frameEvent";
const char* const EventObject::SOUND_EVENT = "soundEvent";

void EventObject::actionDataToInstance(const ActionData* data, EventObject* instance, Armature* armature) {
    // Every action type other than Sound becomes a frame event; deliverEvents passes sound events
    // to the event manager as well.
    instance->type = data->type == ActionType::Sound ? SOUND_EVENT : FRAME_EVENT;
    instance->name = data->name;
    instance->armature = armature;
    instance->actionData = data;
    instance->data = data->data;
    // Null when the action names no bone or no armature was given; time and animationState are
    // left untouched.
    instance->bone = data->bone && armature ? armature->getBone(data->bone->name) : nullptr;
    instance->slot = data->slot && armature ? armature->getSlot(data->slot->name) : nullptr;
}

}  // namespace dragonBones
