/*
 * Plays skeleton data without a renderer. One skeleton, one animation state and one clipper serve
 * the whole call, so each animation starts from the pose and tracks the one before left behind.
 * Every frame advances the state, applies it to the bones, updates their world transforms and then
 * computes vertices from them; that order matters, since each step reads what the previous one
 * wrote.
 */
#include "tests/fuzz/SpinePlay.h"

#include <vector>

#include "spine/runtime/Animation.h"
#include "spine/runtime/AnimationState.h"
#include "spine/runtime/AnimationStateData.h"
#include "spine/runtime/Attachment.h"
#include "spine/runtime/ClippingAttachment.h"
#include "spine/runtime/MeshAttachment.h"
#include "spine/runtime/RegionAttachment.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/SkeletonClipping.h"
#include "spine/runtime/SkeletonData.h"
#include "spine/runtime/Slot.h"

namespace kite {
namespace fuzz {

namespace {

// Animations and frames played per input: enough to reach every timeline kind.
constexpr size_t kMaxAnimations = 8;
constexpr int kFramesPerAnimation = 4;

void drawSlots(spine::Skeleton& skeleton, spine::SkeletonClipping& clipping) {
    std::vector<float> world;
    for (size_t i = 0; i < skeleton.getDrawOrder().size(); ++i) {
        spine::Slot& slot = *skeleton.getDrawOrder()[i];
        spine::Attachment* attachment = slot.getAttachment();
        if (!attachment) {
            // An empty slot can still be the one where a clip ends, so it has to be reported
            // before moving on.
            clipping.clipEnd(slot);
            continue;
        }
        if (auto* region = dynamic_cast<spine::RegionAttachment*>(attachment)) {
            // Four corners of x and y, written with a stride of 2, fill these 8 floats.
            world.assign(8, 0.0f);
            region->computeWorldVertices(slot.getBone(), world.data(), 0, 2);
        } else if (auto* mesh = dynamic_cast<spine::MeshAttachment*>(attachment)) {
            world.assign(mesh->getWorldVerticesLength(), 0.0f);
            mesh->computeWorldVertices(slot, 0, mesh->getWorldVerticesLength(), world.data(), 0, 2);
            spine::Vector<unsigned short>& triangles = mesh->getTriangles();
            // The clipper reads UVs by the same vertex indices as positions, so both arrays must
            // be equally long.
            if (clipping.isClipping() && mesh->getUVs().size() == mesh->getWorldVerticesLength()) {
                clipping.clipTriangles(world.data(), triangles.buffer(), triangles.size(), mesh->getUVs().buffer(), 2);
            }
        } else if (auto* clip = dynamic_cast<spine::ClippingAttachment*>(attachment)) {
            clipping.clipStart(slot, clip);
        }
        clipping.clipEnd(slot);
    }
    // Closes a clip whose end slot never came up in the draw order, so that it does not carry over
    // into the next frame.
    clipping.clipEnd();
}

}  // namespace

void playEveryAnimation(spine::SkeletonData& data) {
    spine::Skeleton skeleton(&data);
    skeleton.setToSetupPose();
    skeleton.updateWorldTransform();
    spine::AnimationStateData stateData(&data);
    spine::AnimationState state(&stateData);
    spine::SkeletonClipping clipping;
    // The setup pose is drawn first, so attachments are exercised even when the data has no
    // animations.
    drawSlots(skeleton, clipping);
    spine::Vector<spine::Animation*>& animations = data.getAnimations();
    for (size_t i = 0; i < animations.size() && i < kMaxAnimations; ++i) {
        // Track 0 is replaced on each turn, while track 1 queues its entries behind those already
        // there.
        state.setAnimation(0, animations[i], true);
        // A second track mixes the next animation in, as games layer them.
        if (i + 1 < animations.size()) state.addAnimation(1, animations[i + 1], false, 0.1f);
        for (int frame = 0; frame < kFramesPerAnimation; ++frame) {
            state.update(0.13f);
            state.apply(skeleton);
            skeleton.updateWorldTransform();
            drawSlots(skeleton, clipping);
        }
    }
}

}  // namespace fuzz
}  // namespace kite
