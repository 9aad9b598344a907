/*
 * Puts the skeleton's slots in the drawing order of the key in force, without interpolation. Each
 * key lists set-up indexes, which apply checks and then maps to slots; an empty or unusable list
 * gives the set-up order.
 */
#include "spine/runtime/DrawOrderTimeline.h"

#include "spine/runtime/Animation.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/TimelineType.h"

namespace spine {

DrawOrderTimeline::DrawOrderTimeline(int frameCount) {
    _frames.setSize((size_t)frameCount, 0);
    _drawOrders.setSize((size_t)frameCount, Vector<int>());
}

// No index is added, so all draw order timelines share one id.
int DrawOrderTimeline::getPropertyId() { return (int)TimelineType_DrawOrder << 24; }

void DrawOrderTimeline::setFrame(size_t frameIndex, float time, Vector<int>& drawOrder) {
    if (frameIndex >= _frames.size()) return;
    _frames[frameIndex] = time;
    _drawOrders[frameIndex].clearAndAddAll(drawOrder);
}

void DrawOrderTimeline::apply(Skeleton& skeleton, float, float time, Vector<Event*>*, float, MixBlend blend,
                              MixDirection direction) {
    Vector<Slot*>& drawOrder = skeleton.getDrawOrder();
    Vector<Slot*>& slots = skeleton.getSlots();
    if (_frames.size() == 0) return;
    // Mixing out from the set-up pose puts the set-up order back; in any other blend (an
    // additive entry mixing out) the keyed order still applies.
    if (direction == MixDirection_Out && blend == MixBlend_Setup) {
        drawOrder.clearAndAddAll(slots);
        return;
    }
    if (time < _frames[0]) {
        // Before the first key the other blends keep the current order.
        if (blend == MixBlend_Setup || blend == MixBlend_First) drawOrder.clearAndAddAll(slots);
        return;
    }
    // The search gives the first key after the time, so the one before it is in force: with keys
    // at 0, 1 and 2, time 1.5 finds 2 and uses 1.
    size_t frame = time >= _frames[_frames.size() - 1] ? _frames.size() - 1
                                                        : (size_t)Animation::binarySearch(_frames, time) - 1;
    Vector<int>& setupIndexes = _drawOrders[frame];
    if (setupIndexes.size() == 0 || setupIndexes.size() != slots.size()) {
        drawOrder.clearAndAddAll(slots);
        return;
    }
    // The whole list is checked before drawOrder is written, so a bad index cannot leave a
    // half-built order.
    for (size_t i = 0; i < setupIndexes.size(); ++i) {
        int index = setupIndexes[i];
        if (index < 0 || (size_t)index >= slots.size()) {
            drawOrder.clearAndAddAll(slots);
            return;
        }
    }
    drawOrder.setSize(slots.size(), nullptr);
    for (size_t i = 0; i < setupIndexes.size(); ++i) drawOrder[i] = slots[setupIndexes[i]];
}

}  // namespace spine
