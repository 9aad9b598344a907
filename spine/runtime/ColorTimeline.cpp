/*
 * Keys a slot's colour over time and blends it into the slot's current colour. Keys sit in one
 * flat array, which setFrame fills and apply reads through keyedValues. They must be in ascending
 * time order, since the lookup searches them.
 */
#include "spine/runtime/ColorTimeline.h"

#include "spine/runtime/Bone.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/Slot.h"
#include "spine/runtime/SlotData.h"
#include "spine/runtime/TimelineType.h"

namespace spine {

ColorTimeline::ColorTimeline(int frameCount) : CurveTimeline(frameCount), _slotIndex(0) {
    _frames.setSize((size_t)frameCount * ENTRIES, 0);
}

int ColorTimeline::getPropertyId() { return ((int)TimelineType_Color << 24) + _slotIndex; }

void ColorTimeline::setFrame(int frameIndex, float time, float r, float g, float b, float a) {
    size_t i = (size_t)frameIndex * ENTRIES;
    // A negative index has already become a huge size_t in i, so the sign is tested on its own.
    if (frameIndex < 0 || i + ENTRIES > _frames.size()) return;
    _frames[i] = time;
    _frames[i + R] = r;
    _frames[i + G] = g;
    _frames[i + B] = b;
    _frames[i + A] = a;
}

void ColorTimeline::apply(Skeleton& skeleton, float, float time, Vector<Event*>*, float alpha, MixBlend blend,
                          MixDirection) {
    if (_slotIndex < 0 || (size_t)_slotIndex >= skeleton.getSlots().size() || _frames.size() == 0) return;
    Slot& slot = *skeleton.getSlots()[_slotIndex];
    if (!slot.getBone().isActive()) return;
    Color& color = slot.getColor();
    Color& setup = slot.getData().getColor();
    if (time < _frames[0]) {
        if (blend == MixBlend_Setup) {
            color.set(setup);
        } else if (blend == MixBlend_First) {
            // Moves from the current colour toward the set-up one: at alpha 0.25 a channel at 1
            // with set-up 0.6 becomes 0.9.
            color.add((setup.r - color.r) * alpha, (setup.g - color.g) * alpha, (setup.b - color.b) * alpha,
                      (setup.a - color.a) * alpha);
        }
        return;
    }
    float v[4];
    keyedValues(_frames, ENTRIES, time, v);
    if (alpha == 1) {
        // A Bezier curve may overshoot its keys; a colour stays within 0 to 1.
        color.set(v[0], v[1], v[2], v[3]).clamp();
        return;
    }
    // Starting from the set-up colour makes the result independent of what the slot held before.
    if (blend == MixBlend_Setup) color.set(setup);
    color.add((v[0] - color.r) * alpha, (v[1] - color.g) * alpha, (v[2] - color.b) * alpha, (v[3] - color.a) * alpha);
}

}  // namespace spine
