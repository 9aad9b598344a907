/*
 * Keys the vertices of a slot's attachment and blends them into the slot's deform list. apply
 * first checks that the bone is active, that the attachment uses this timeline's deform and that
 * the key lists fit its vertex count; otherwise it leaves the deform untouched. Times before the
 * first key go to applyBefore, later ones are blended from one key or from two interpolated ones.
 * An empty deform list stands for the set-up pose.
 */
#include "spine/runtime/DeformTimeline.h"

#include "spine/runtime/Animation.h"
#include "spine/runtime/Bone.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/Slot.h"
#include "spine/runtime/TimelineType.h"
#include "spine/runtime/VertexAttachment.h"

namespace spine {

DeformTimeline::DeformTimeline(int frameCount) : CurveTimeline(frameCount), _slotIndex(0), _attachment(nullptr) {
    _frames.setSize((size_t)frameCount, 0);
    _frameVertices.setSize((size_t)frameCount, Vector<float>());
}

// Deform ids sit above every other kind's (kind << 27): the attachment id fills the bits
// the other kinds keep for their index.
int DeformTimeline::getPropertyId() {
    return ((int)TimelineType_Deform << 27) + (_attachment ? _attachment->getId() : 0) + _slotIndex;
}

void DeformTimeline::setFrame(int frameIndex, float time, Vector<float>& vertices) {
    if (frameIndex < 0 || (size_t)frameIndex >= _frames.size()) return;
    _frames[frameIndex] = time;
    _frameVertices[frameIndex].clearAndAddAll(vertices);
}

// Offsets of a weighted attachment are relative to its weighted positions (the set-up is
// zero); an unweighted attachment's deform holds absolute positions.
void DeformTimeline::blendInto(float* deform, const float* target, const float* setup, size_t count, float alpha,
                               MixBlend blend) {
    if (alpha == 1) {
        if (blend == MixBlend_Add) {
            for (size_t i = 0; i < count; ++i) deform[i] += target[i] - (setup ? setup[i] : 0);
        } else {
            // At full alpha every blend but Add ends at the target, so it is copied without
            // rounding.
            for (size_t i = 0; i < count; ++i) deform[i] = target[i];
        }
        return;
    }
    switch (blend) {
        case MixBlend_Setup:
            for (size_t i = 0; i < count; ++i) {
                float base = setup ? setup[i] : 0;
                // Set-up 10, target 20 and alpha 0.25 give 12.5, whatever the deform held.
                deform[i] = base + (target[i] - base) * alpha;
            }
            break;
        case MixBlend_Add:
            // Only the distance from the set-up is added: target 20 over set-up 10 at alpha 0.5
            // adds 5.
            for (size_t i = 0; i < count; ++i) deform[i] += (target[i] - (setup ? setup[i] : 0)) * alpha;
            break;
        default:
            // The other blends start from the current deform: from 14 toward 20 at alpha 0.5 gives
            // 17.
            for (size_t i = 0; i < count; ++i) deform[i] += (target[i] - deform[i]) * alpha;
            break;
    }
}

void DeformTimeline::applyBefore(Vector<float>& deform, VertexAttachment& attachment, size_t vertexCount, float alpha,
                                 MixBlend blend) {
    if (blend == MixBlend_Setup) {
        deform.clear();
        return;
    }
    if (blend != MixBlend_First) return;
    if (alpha == 1) {
        deform.clear();
        return;
    }
    // The list is not empty here: apply turns the blend for an empty one into MixBlend_Setup,
    // which has returned above.
    deform.setSize(vertexCount, 0);
    if (attachment.getBones().size() == 0) {
        Vector<float>& setup = attachment.getVertices();
        for (size_t i = 0; i < vertexCount; ++i) deform[i] += (setup[i] - deform[i]) * alpha;
    } else {
        // Set-up offsets are zero, so moving toward them is a scaling: 8 at alpha 0.25 becomes 6.
        for (size_t i = 0; i < vertexCount; ++i) deform[i] *= 1 - alpha;
    }
}

void DeformTimeline::apply(Skeleton& skeleton, float, float time, Vector<Event*>*, float alpha, MixBlend blend,
                           MixDirection) {
    if (_slotIndex < 0 || (size_t)_slotIndex >= skeleton.getSlots().size() || _frames.size() == 0) return;
    Slot& slot = *skeleton.getSlots()[_slotIndex];
    if (!slot.getBone().isActive()) return;
    VertexAttachment* attachment = dynamic_cast<VertexAttachment*>(slot.getAttachment());
    // The deform attachment is compared, not the attachment itself, so attachments that share one
    // are driven by the same keys.
    if (!attachment || !_attachment || attachment->getDeformAttachment() != _attachment) return;
    bool weighted = attachment->getBones().size() > 0;
    // Weighted vertices take three floats per bone influence and the deform two: 12 floats give 12
    // / 3 * 2 = 8 offsets.
    size_t vertexCount = weighted ? attachment->getVertices().size() / 3 * 2 : attachment->getVertices().size();
    // The loops below read vertexCount floats from a key, so a single list of another length skips
    // the whole timeline.
    for (size_t i = 0; i < _frameVertices.size(); ++i) {
        if (_frameVertices[i].size() != vertexCount && _frameVertices[i].size() != 0) return;
    }
    if (weighted && _zeros.size() != vertexCount) _zeros.setSize(vertexCount, 0);
    const float* setupKey = weighted ? _zeros.buffer() : attachment->getVertices().buffer();
    Vector<float>& deform = slot.getDeform();
    // An empty deform has no pose to mix from: the zeros setSize fills in would count as real
    // positions of an unweighted attachment.
    if (deform.size() == 0) blend = MixBlend_Setup;
    if (time < _frames[0]) {
        applyBefore(deform, *attachment, vertexCount, alpha, blend);
        return;
    }
    deform.setSize(vertexCount, 0);
    // Unlike setupKey this is null when weighted, which blendInto takes as zeros.
    const float* setup = weighted ? nullptr : attachment->getVertices().buffer();
    size_t last = _frames.size() - 1;
    if (time >= _frames[last]) {
        blendInto(deform.buffer(), valuesOf(last, setupKey), setup, vertexCount, alpha, blend);
        return;
    }
    // The time is now at or after the first key and before the last, so there is a key on either
    // side.
    int frame = Animation::binarySearch(_frames, time);
    const float* prev = valuesOf((size_t)frame - 1, setupKey);
    const float* next = valuesOf((size_t)frame, setupKey);
    float frameTime = _frames[frame];
    float percent = getCurvePercent(frame - 1, 1 - (time - frameTime) / (_frames[frame - 1] - frameTime));
    // Each vertex's target is blended on its own, so no scratch list is needed.
    float* out = deform.buffer();
    if (alpha == 1 && blend != MixBlend_Add) {
        for (size_t i = 0; i < vertexCount; ++i) out[i] = prev[i] + (next[i] - prev[i]) * percent;
        return;
    }
    for (size_t i = 0; i < vertexCount; ++i) {
        float target = prev[i] + (next[i] - prev[i]) * percent;
        blendInto(out + i, &target, setup ? setup + i : nullptr, 1, alpha, blend);
    }
}

}  // namespace spine
