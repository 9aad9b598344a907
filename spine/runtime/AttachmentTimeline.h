/*
 * Declares a timeline that keeps key times and attachment names in two parallel arrays, sized
 * together by the constructor. The slot index and the keys are filled in afterwards, and apply
 * then reads them.
 */
#pragma once

#include "spine/runtime/SpineString.h"
#include "spine/runtime/Timeline.h"

namespace spine {

class Slot;

// Keys of the attachment a slot shows, by name; a never-set name shows nothing.
class AttachmentTimeline : public Timeline {
public:
    explicit AttachmentTimeline(int frameCount);

    void apply(Skeleton& skeleton, float lastTime, float time, Vector<Event*>* events, float alpha, MixBlend blend,
               MixDirection direction) override;
    int getPropertyId() override;

    void setFrame(int frameIndex, float time, const String& attachmentName);
    size_t getFrameCount() const { return _frames.size(); }
    int getSlotIndex() const { return _slotIndex; }
    // An index outside the skeleton's slots makes apply do nothing.
    void setSlotIndex(int value) { _slotIndex = value; }
    // Times pair with names by index, so both arrays must keep the same length.
    Vector<float>& getFrames() { return _frames; }
    Vector<String>& getAttachmentNames() { return _attachmentNames; }

private:
    void setAttachment(Skeleton& skeleton, Slot& slot, const String& attachmentName);

    int _slotIndex;
    Vector<float> _frames;
    Vector<String> _attachmentNames;
};

}  // namespace spine
