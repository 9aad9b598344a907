/*
 * Keeps a skeleton slot's live state: its colours, attachment, deform and the time the attachment
 * was set. Construction and resets go through setToSetupPose, which copies the slot data's colours
 * and hands the setup attachment to setAttachment. The attachment time is stored as a moment on
 * the skeleton's clock, so a slot's age grows without a per-frame update.
 */
#include "spine/runtime/Slot.h"

#include "spine/runtime/Bone.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/SlotData.h"
#include "spine/runtime/VertexAttachment.h"

namespace spine {

Slot::Slot(SlotData& data, Bone& bone)
    : _data(data), _bone(bone), _boneWorld(bone.getWorld()), _attachment(nullptr), _color(1, 1, 1, 1),
      _darkColor(0, 0, 0, 0), _hasDarkColor(data.hasDarkColor()), _attachmentState(0), _attachmentTime(0),
      _skeleton(bone.getSkeleton()) {
    // Runs in the body because it needs _skeleton, the last member to be initialised.
    setToSetupPose();
}

Slot::~Slot() {
    // A slot lives inside its skeleton's slot block, freed as one: nothing else tells that
    // this address is gone.
    SpineExtension::forget(this, __FILE__, __LINE__);
    SpineExtension::forget(&_color, __FILE__, __LINE__);
    SpineExtension::forget(&_darkColor, __FILE__, __LINE__);
}

Skeleton& Slot::getSkeleton() { return _skeleton; }

void Slot::setAttachmentState(int value) {
    _attachmentState = value;
    _skeleton.raiseAttachmentStateCeiling(value);
}

void Slot::setToSetupPose() {
    _color.set(_data.getColor());
    if (_hasDarkColor) _darkColor.set(_data.getDarkColor());
    const String& name = _data.getAttachmentName();
    if (name.isEmpty()) {
        setAttachment(nullptr);
    } else {
        // Emptying the slot first makes an attachment found by name count as a change even if it
        // was already shown, so its time restarts and its deform is dropped.
        _attachment = nullptr;
        setAttachment(_skeleton.getAttachment(_data.getIndex(), name));
    }
}

static VertexAttachment* asVertexAttachment(Attachment* attachment) {
    return attachment ? dynamic_cast<VertexAttachment*>(attachment) : nullptr;
}

void Slot::setAttachment(Attachment* attachment) {
    if (_attachment == attachment) return;
    VertexAttachment* next = asVertexAttachment(attachment);
    VertexAttachment* current = asVertexAttachment(_attachment);
    if (!next || !current || next->getDeformAttachment() != current->getDeformAttachment()) _deform.clear();
    _attachment = attachment;
    _attachmentTime = _skeleton.getTime();
}

float Slot::getAttachmentTime() { return _skeleton.getTime() - _attachmentTime; }

// Stores the moment the attachment would have been set: at skeleton time 10, an age of 3 stores 7.
void Slot::setAttachmentTime(float time) { _attachmentTime = _skeleton.getTime() - time; }

}  // namespace spine
