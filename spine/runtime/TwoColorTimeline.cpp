/*
 * Sets a slot's light and dark colours from keys stored in one flat array. `setFrame` writes a key
 * as eight floats, time first, and `apply` has `keyedValues` turn the array into seven colour
 * values for a given time, then mixes them into the slot by `alpha`. The slot is found by index in
 * the skeleton on each call, so one timeline can be applied to different skeletons.
 */
#include "spine/runtime/TwoColorTimeline.h"

#include "spine/runtime/Bone.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/Slot.h"
#include "spine/runtime/SlotData.h"
#include "spine/runtime/TimelineType.h"

namespace spine {

TwoColorTimeline::TwoColorTimeline(int frameCount) : CurveTimeline(frameCount), _slotIndex(0) {
    _frames.setSize((size_t)frameCount * ENTRIES, 0);
}

// The timeline type sits above bit 24 and the slot index below it, so two timelines of this type
// share an id exactly when they drive the same slot.
int TwoColorTimeline::getPropertyId() { return ((int)TimelineType_TwoColor << 24) + _slotIndex; }

void TwoColorTimeline::setFrame(int frameIndex, float time, float r, float g, float b, float a, float r2, float g2,
                                float b2) {
    size_t i = (size_t)frameIndex * ENTRIES;
    // The sign needs its own test: for index -1, `i` wraps to 8 below the top of `size_t`, `i +
    // ENTRIES` becomes 0, and the size test alone would let it through.
    if (frameIndex < 0 || i + ENTRIES > _frames.size()) return;
    float values[ENTRIES] = {time, r, g, b, a, r2, g2, b2};
    for (int k = 0; k < ENTRIES; ++k) _frames[i + k] = values[k];
}

void TwoColorTimeline::apply(Skeleton& skeleton, float, float time, Vector<Event*>*, float alpha, MixBlend blend,
                             MixDirection) {
    // An empty key array must end here, because the first key's time is read below.
    if (_slotIndex < 0 || (size_t)_slotIndex >= skeleton.getSlots().size() || _frames.size() == 0) return;
    Slot& slot = *skeleton.getSlots()[_slotIndex];
    if (!slot.getBone().isActive()) return;
    Color& light = slot.getColor();
    Color& dark = slot.getDarkColor();
    Color& setupLight = slot.getData().getColor();
    Color& setupDark = slot.getData().getDarkColor();
    // Before the first key there is nothing to show: Setup restores the setup colours, First moves
    // toward them by `alpha` (0.2 toward 1 at 0.5 adds 0.4), and other blends leave the slot
    // alone.
    if (time < _frames[0]) {
        if (blend == MixBlend_Setup) {
            light.set(setupLight);
            dark.set(setupDark);
        } else if (blend == MixBlend_First) {
            light.add((setupLight.r - light.r) * alpha, (setupLight.g - light.g) * alpha,
                      (setupLight.b - light.b) * alpha, (setupLight.a - light.a) * alpha);
            dark.add((setupDark.r - dark.r) * alpha, (setupDark.g - dark.g) * alpha, (setupDark.b - dark.b) * alpha, 0);
        }
        return;
    }
    // One key without its time: 0 to 3 are the light r, g, b, a and 4 to 6 the dark r, g, b.
    float v[7];
    keyedValues(_frames, ENTRIES, time, v);
    if (alpha == 1) {
        // A Bezier curve may overshoot its keys; colours stay within 0 to 1.
        light.set(v[0], v[1], v[2], v[3]).clamp();
        dark.set(v[4], v[5], v[6], 1).clamp();
        return;
    }
    // Starting from the setup colours makes the mix independent of what the slot held: setup 1,
    // key 0 and `alpha` 0.25 give 0.75. Other blends mix from the slot's current colour.
    if (blend == MixBlend_Setup) {
        light.set(setupLight);
        dark.set(setupDark);
    }
    light.add((v[0] - light.r) * alpha, (v[1] - light.g) * alpha, (v[2] - light.b) * alpha, (v[3] - light.a) * alpha);
    dark.add((v[4] - dark.r) * alpha, (v[5] - dark.g) * alpha, (v[6] - dark.b) * alpha, 0);
}

}  // namespace spine
