/*
 * Sets one slot's attachment to the name keyed at or before the given time. apply chooses between
 * a keyed name, the set-up name and no change, and setAttachment then looks the name up in the
 * skeleton. The choice relies on frame times that ascend, which setFrame does not check.
 */
#include "spine/runtime/AttachmentTimeline.h"

#include "spine/runtime/Animation.h"
#include "spine/runtime/Bone.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/Slot.h"
#include "spine/runtime/SlotData.h"
#include "spine/runtime/TimelineType.h"

namespace spine {

AttachmentTimeline::AttachmentTimeline(int frameCount) : Timeline(StateRule_Attachment), _slotIndex(0) {
    _frames.setSize((size_t)frameCount, 0);
    _attachmentNames.setSize((size_t)frameCount, String());
}

// The type sits from bit 24 up and the slot index below, so attachment timelines for different
// slots get different ids.
int AttachmentTimeline::getPropertyId() { return ((int)TimelineType_Attachment << 24) + _slotIndex; }

void AttachmentTimeline::setFrame(int frameIndex, float time, const String& attachmentName) {
    if (frameIndex < 0 || (size_t)frameIndex >= _frames.size()) return;
    _frames[frameIndex] = time;
    _attachmentNames[frameIndex] = attachmentName;
}

void AttachmentTimeline::setAttachment(Skeleton& skeleton, Slot& slot, const String& attachmentName) {
    slot.setAttachment(attachmentName.isEmpty() ? nullptr : skeleton.getAttachment(_slotIndex, attachmentName));
}

void AttachmentTimeline::apply(Skeleton& skeleton, float, float time, Vector<Event*>*, float, MixBlend blend,
                               MixDirection direction) {
    if (_slotIndex < 0 || (size_t)_slotIndex >= skeleton.getSlots().size() || _frames.size() == 0) return;
    Slot& slot = *skeleton.getSlots()[_slotIndex];
    if (!slot.getBone().isActive()) return;
    if (direction == MixDirection_Out) {
        if (blend == MixBlend_Setup) setAttachment(skeleton, slot, slot.getData().getAttachmentName());
        return;
    }
    // Before the first key there is no name to show, so the slot goes back to its set-up
    // attachment or is left alone.
    if (time < _frames[0]) {
        if (blend == MixBlend_Setup || blend == MixBlend_First)
            setAttachment(skeleton, slot, slot.getData().getAttachmentName());
        return;
    }
    // With keys at 0, 1 and 2, time 1.5 takes index 1, and time 2 or later takes the last key
    // without a search.
    size_t frameIndex = time >= _frames[_frames.size() - 1] ? _frames.size() - 1
                                                             : (size_t)Animation::binarySearch(_frames, time) - 1;
    setAttachment(skeleton, slot, _attachmentNames[frameIndex]);
}

}  // namespace spine
