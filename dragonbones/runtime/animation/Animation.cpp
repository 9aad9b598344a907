#include "dragonbones/runtime/animation/Animation.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

#include "dragonbones/runtime/animation/AnimationState.h"
#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/armature/Bone.h"
#include "dragonbones/runtime/armature/DragonBones.h"
#include "dragonbones/runtime/armature/IKConstraint.h"
#include "dragonbones/runtime/model/IKConstraintData.h"
#include "dragonbones/runtime/armature/Slot.h"
#include "dragonbones/runtime/model/DragonBonesData.h"
#include "dragonbones/runtime/model/SlotData.h"
#include "dragonbones/runtime/model/VerticesData.h"
#include "dragonbones/runtime/model/AnimationData.h"
#include "dragonbones/runtime/model/ArmatureDisplayData.h"
#include "dragonbones/runtime/model/ArmatureData.h"
#include "foundation/Log.h"

namespace dragonBones {

void Animation::init(Armature* armature) {
    _armature = armature;
    _animationConfig = BaseObject::borrowObject<AnimationConfig>();
}

AnimationConfig* Animation::getAnimationConfig() {
    _animationConfig->clear();
    return _animationConfig;
}

const std::vector<std::string>& Animation::getAnimationNames() const {
    static const std::vector<std::string> none;
    if (_animationsReplaced) return _animationNames;
    return _armature && _armature->getArmatureData() ? _armature->getArmatureData()->animationNames : none;
}

const std::map<std::string, AnimationData*>& Animation::getAnimations() const {
    static const std::map<std::string, AnimationData*> none;
    if (_animationsReplaced) return _animations;
    return _armature && _armature->getArmatureData() ? _armature->getArmatureData()->animations : none;
}

void Animation::setAnimations(const std::map<std::string, AnimationData*>& value) {
    _animations = value;
    _animationNames.clear();
    for (const auto& entry : _animations) _animationNames.push_back(entry.first);
    _animationsReplaced = true;
}

AnimationData* Animation::findAnimation(const std::string& animationName) const {
    const auto& animations = getAnimations();
    auto found = animations.find(animationName);
    return found == animations.end() ? nullptr : found->second;
}

void Animation::advanceTime(float passedTime) {
    passedTime *= timeScale;
    // A state whose fade-out completed in the last advance leaves now: until then it was
    // still in the list, as the DragonBones runtime keeps it, for the calls between advances
    // (found by name, faded over by a new state). It still counts: the cache waits one more frame.
    retireFinishedStates();
    const bool stateLeft = !_retiring.empty();
    for (AnimationState* state : _retiring) {
        if (_armature->_dragonBones) _armature->_dragonBones->bufferObject(state);
        else state->returnToPool();
    }
    _retiring.clear();
    // States started by actions during this loop wait for the next advance.
    const std::size_t count = _animationStates.size();
    for (std::size_t i = 0; i < count && i < _animationStates.size(); ++i) {
        _animationStates[i]->advanceTime(passedTime, 0.0f);
    }
    // Cached frames stand for the pose only while one state plays, fully faded in.
    const unsigned int cacheFrameRate = _armature->getCacheFrameRate();
    const bool cached = cacheFrameRate > 0 && !stateLeft && _animationStates.size() == 1 && _animationStates[0]->isFadeComplete();
    for (AnimationState* state : _animationStates) {
        state->_setSampleFrameRate(cached ? static_cast<float>(cacheFrameRate) : 0.0f);
        state->_noteSampleTime();
    }
    pickCachedPoses(cached);
    // Cached bone poses stand for the bones' timelines and constraints.
    if (!_cachedPoses || !_cachedPoses->has(_cacheFrame)) {
        blendBones();
        blendConstraints();
    }
    blendSlots();
    blendDeforms();
    applyZOrder();
}

// Poses are shared by armatures of one data, so only a state that draws the data's own
// pose (whole weight, no mask, not additive, armature not flipped) may use them.
void Animation::pickCachedPoses(bool cached) {
    _cachedPoses = nullptr;
    if (!cached) return;
    AnimationState* state = _animationStates[0];
    AnimationData* data = state->getAnimationData();
    const int frame = state->getCacheFrameIndex();
    if (!data || frame < 0 || state->weight != 1.0f || state->hasBoneMask() || state->additiveBlending ||
        _armature->getFlipX() || _armature->getFlipY()) {
        return;
    }
    const double rate = _armature->getCacheFrameRate();
    const auto frameCount = static_cast<unsigned int>(std::ceil(static_cast<double>(data->duration) * rate)) + 1;
    data->bonePoses.prepare(frameCount, static_cast<unsigned int>(_armature->getBones().size()));
    if (static_cast<unsigned int>(frame) >= frameCount) return;
    _cachedPoses = &data->bonePoses;
    _cacheFrame = static_cast<unsigned int>(frame);
}

void Animation::retireFinishedStates() {
    bool lastRetired = false;
    for (auto it = _animationStates.begin(); it != _animationStates.end();) {
        if ((*it)->_fadeOutEnded()) {
            lastRetired = lastRetired || *it == _lastAnimationState;
            _retiring.push_back(*it);
            it = _animationStates.erase(it);
        } else {
            ++it;
        }
    }
    // The last state gone, the last of those left is the one play() with no name resumes or
    // plays again, as the reference runtime has it.
    if (lastRetired) _lastAnimationState = _animationStates.empty() ? nullptr : _animationStates.back();
}


inline float Animation::LayerShare::shareOf(const AnimationState* state, float weight) {
    if (lastState != state) {
        if (state->layer != layer) {
            leftWeight = std::max(0.0f, leftWeight - layerWeight);
            layer = state->layer;
            layerWeight = 0.0f;
        }
        // An additive state adds its whole pose, yet still takes its weight from the
        // layers below it.
        layerWeight += weight * leftWeight;
        lastState = state;
    }
    return weight * leftWeight;
}

void Animation::blendBones() {
    // One table for every armature, kept between frames so a frame allocates nothing:
    // armatures blend one after another, and a table of each armature's own would be one
    // more block per armature for the frame to bring into the cache.
    static thread_local std::vector<BoneBlend> blends;
    const auto& bones = _armature->getBones();
    blends.assign(bones.size(), BoneBlend());
    for (const AnimationState* state : _animationStates) {
        // A state given no weight blends nothing: the bones only it poses stay where they
        // are, as the DragonBones runtime leaves them (one fading to nothing still draws
        // its bones toward the set-up pose).
        if (state->weight == 0.0f) continue;
        const float weight = state->effectiveWeight();
        const double time = state->getSampleTime();
        // A state playing alone at full weight gives every bone its whole share: the layer
        // bookkeeping, read by no one after this loop, is skipped.
        const bool whole = _animationStates.size() == 1 && weight == 1.0f;
        // A state resting this frame blends its bones, but moves them only along with others.
        const bool moves = !state->restsThisFrame();
        for (Bone* bone : state->getPoseBones()) {
            BoneBlend& blend = blends[bone->_index];
            blend.shareOf(state, weight);
            blend.touched = true;  // the set-up pose adds nothing to the blend
            blend.moved = blend.moved || (moves && blend.leftWeight > 0.0f);
            blend.restPosed = blend.restPosed || (!moves && blend.leftWeight > 0.0f);
        }
        for (const AnimationState::BoneChannel& channel : state->getBoneChannels()) {
            BoneBlend& blend = blends[channel.targetIndex];
            const float share = whole ? 1.0f : blend.shareOf(state, weight);
            blend.touched = true;  // a state fading to nothing draws its bones to the set-up pose
            blend.moved = blend.moved || (moves && blend.leftWeight > 0.0f);
            blend.restPosed = blend.restPosed || (!moves && blend.leftWeight > 0.0f);
            if (share <= 0.0f) continue;
            float values[2] = {0.0f, 0.0f};
            state->sampleBoneChannel(channel, time, values);
            switch (channel.type) {
                case TimelineType::BoneTranslate:
                    blend.x += values[0] * share;
                    blend.y += values[1] * share;
                    break;
                case TimelineType::BoneRotate:
                    blend.rotation += (state->foldsTurns() ? Transform::normalizeRadian(values[0]) : values[0]) * share;
                    blend.skew += values[1] * share;
                    break;
                default:
                    blend.scaleX += (values[0] - 1.0f) * share;
                    blend.scaleY += (values[1] - 1.0f) * share;
                    break;
            }
        }
    }
    for (std::size_t i = 0; i < blends.size(); ++i) {
        const BoneBlend& blend = blends[i];
        if (!blend.touched || !(blend.moved || blend.restPosed)) continue;
        Transform& pose = bones[i]->animationPose;
        pose.x = blend.x;
        pose.y = blend.y;
        pose.rotation = blend.rotation;
        pose.skew = blend.skew;
        pose.scaleX = 1.0f + blend.scaleX;
        pose.scaleY = 1.0f + blend.scaleY;
        // A bone only resting states pose takes its new pose without being updated: the
        // frame before's transform shows until something else (its parent moving) updates it.
        if (blend.moved) bones[i]->invalidUpdate();
    }
}

namespace {

// A colour record of the integer array: multipliers in hundredths, then offsets.
ColorTransform colourAt(const DragonBonesData& data, int offset) {
    ColorTransform colour;
    if (offset < 0 || static_cast<std::size_t>(offset) + 8 > data.intArray.size()) {
        return colour;
    }
    const int16_t* record = &data.intArray[static_cast<std::size_t>(offset)];
    colour.alphaMultiplier = record[0] * 0.01f;
    colour.redMultiplier = record[1] * 0.01f;
    colour.greenMultiplier = record[2] * 0.01f;
    colour.blueMultiplier = record[3] * 0.01f;
    colour.alphaOffset = record[4];
    colour.redOffset = record[5];
    colour.greenOffset = record[6];
    colour.blueOffset = record[7];
    return colour;
}

// The colour `amount` of the way from a to b; offsets stay whole numbers, the nearest.
ColorTransform mixColours(const ColorTransform& a, const ColorTransform& b, float amount) {
    auto mix = [amount](float x, float y) { return x + (y - x) * amount; };
    auto mixOffset = [&mix](int x, int y) { return static_cast<int>(std::lround(mix(static_cast<float>(x), static_cast<float>(y)))); };
    ColorTransform colour;
    colour.alphaMultiplier = mix(a.alphaMultiplier, b.alphaMultiplier);
    colour.redMultiplier = mix(a.redMultiplier, b.redMultiplier);
    colour.greenMultiplier = mix(a.greenMultiplier, b.greenMultiplier);
    colour.blueMultiplier = mix(a.blueMultiplier, b.blueMultiplier);
    colour.alphaOffset = mixOffset(a.alphaOffset, b.alphaOffset);
    colour.redOffset = mixOffset(a.redOffset, b.redOffset);
    colour.greenOffset = mixOffset(a.greenOffset, b.greenOffset);
    colour.blueOffset = mixOffset(a.blueOffset, b.blueOffset);
    return colour;
}

}  // namespace

void Animation::giveColour(const AnimationState& state, const Slot& slot, const ColorTransform& colour) {
    const std::size_t index = slot._index;
    ColorTransform& given = _colours[index];
    Offsets& offsets = _offsets[index];
    int* const targets[4] = {&given.alphaOffset, &given.redOffset, &given.greenOffset, &given.blueOffset};
    const int wanted[4] = {colour.alphaOffset, colour.redOffset, colour.greenOffset, colour.blueOffset};
    if (!_coloured[index]) {
        given = slot._colorTransform;
        // The fraction goes on only while the slot shows what was given last.
        for (int k = 0; k < 4; ++k) {
            if (offsets.given[k] != *targets[k]) offsets.values[k] = static_cast<float>(*targets[k]);
        }
    }
    if (!state.isFadeIn()) {
        given = colour;
        for (int k = 0; k < 4; ++k) offsets.values[k] = static_cast<float>(wanted[k]);
    } else {
        const float step = state.colourFadeStep();
        given = mixColours(given, colour, step);
        for (int k = 0; k < 4; ++k) {
            offsets.values[k] += (static_cast<float>(wanted[k]) - offsets.values[k]) * step;
            *targets[k] = static_cast<int>(std::lround(offsets.values[k]));
        }
    }
    for (int k = 0; k < 4; ++k) offsets.given[k] = *targets[k];
    _coloured[index] = 1;
}

// Colours are not weighted like bones: each state gives a slot its colour, lower layers after
// higher ones, so the last given shows. A colour holding still is given once (its key frame
// reached), a tweened one each frame. A state fading in moves the slot's colour toward its own
// by colourFadeStep each frame; a state fading out gives none.
void Animation::blendSlots() {
    // Without slot timelines or slots drawn to their set-up pose no slot changes.
    const bool anyChannel = std::any_of(_animationStates.begin(), _animationStates.end(), [](const AnimationState* state) {
        return !state->getSlotChannels().empty() || !state->getPoseDisplaySlots().empty() ||
               !state->getPoseColourSlots().empty();
    });
    if (!anyChannel) return;
    const auto& slots = _armature->getSlots();
    // Slots are numbered in the order they were added and never leave the list.
    const std::size_t slotCount = slots.size();
    _colours.resize(slotCount);
    _coloured.assign(slotCount, 0);
    _offsets.resize(slotCount);
    const DragonBonesData* data = _armature->getArmatureData()->parent;
    bool coloured = false;
    for (const AnimationState* state : _animationStates) {
        const float weight = state->effectiveWeight();
        for (const AnimationState::SlotChannel& channel : state->getSlotChannels()) {
            float progress = 0.0f;
            const unsigned int keyFrame = channel.sampler.keyFrameAt(state->getSampleTime(), progress, state->wraps());
            if (channel.type == TimelineType::SlotDisplay) {
                // A state in charge of displays shows a key frame's display when its play time
                // moves onto the key frame; states after it in the list show theirs over it.
                // A stopped one leaves the displays as they are, as the DragonBones runtime does.
                if (!state->controlsDisplays() || weight <= 0.0f || state->isStopped() || !state->timeMoved()) continue;
                const long mark = state->keyFrameMark(channel.sampler, keyFrame);
                if (channel.shownKeyFrame == mark) continue;
                channel.shownKeyFrame = mark;
                channel.target->_setDisplayIndex(channel.sampler.frameField(keyFrame, 1), true);
                continue;
            }
            // A state given no weight gives no colour, and a held key frame it stood at
            // meanwhile is given once it has weight again.
            if (state->isFadeOut() || weight <= 0.0f) continue;
            // A timeline of several key frames gives its colour in the frame after the fade-in
            // completes too, over what states after it gave when it completed.
            // So does one of a single key frame whose state's playhead has never been free.
            const bool settling = (channel.sampler.keyFrameCount() > 1 || state->playheadNeverFree()) &&
                                  state->fadeInJustEnded() && !state->isCompleted();
            const bool moving = progress != 0.0f || state->isFadeIn();
            // A tween whose state's time stands still (stopped, or scaled to nothing) is not
            // given again: the colours states before it give then show.
            if (progress != 0.0f && !state->timeMoved() && !state->isFadeIn() && !settling) continue;
            // A held key frame is given when reached (a loop reaches its key frames again).
            const long mark = state->keyFrameMark(channel.sampler, keyFrame);
            if (!moving && !settling && channel.givenKeyFrame == mark) continue;
            // While fading in or tweening, the colour is given every frame, and once more when
            // the fade ends or the tween comes to a held colour (a loop's first key among them).
            channel.givenKeyFrame = moving ? -1 : mark;
            ColorTransform colour = colourAt(*data, channel.sampler.frameInteger(keyFrame));
            if (progress != 0.0f) colour = mixColours(colour, colourAt(*data, channel.sampler.frameInteger(channel.sampler.nextKeyFrame(keyFrame))), progress);
            giveColour(*state, *channel.target, colour);
            coloured = true;
        }
        // Nor does a stopped state put the displays it has no timeline for back to the set-up pose.
        for (Slot* slot : state->getPoseDisplaySlots()) {
            if (state->controlsDisplays() && weight > 0.0f && !state->isStopped() && state->timeMoved()) {
                slot->_setDisplayIndex(slot->getSlotData()->displayIndex, true);
            }
        }
        // A state without a colour timeline for a slot gives it its set-up colour.
        if (state->isFadeOut() || weight <= 0.0f) continue;
        for (Slot* slot : state->getPoseColourSlots()) {
            const SlotData* slotData = slot->getSlotData();
            giveColour(*state, *slot, slotData && slotData->color ? *slotData->color : ColorTransform());
            coloured = true;
        }
    }
    if (!coloured) return;
    for (Slot* slot : slots) {
        if (_coloured[slot->_index]) slot->_setColor(_colours[slot->_index]);
    }
}

// Deform offsets are the sum of what the states give the mesh a slot shows this frame,
// shared out by layer as bones are; weight the states leave over adds nothing. As the
// DragonBones runtime blends them, a timeline of several key frames gives its offsets each
// frame until its state has completed its plays (and its last frame then), one of a single
// key frame once; either gives them until its state's fade-in completes, and every frame while
// its state's playhead has never been free (stopped from the start). Otherwise it gives nothing and
// takes no weight, and while no timeline gives any the mesh keeps its offsets. A state of no
// weight gives none.
void Animation::blendDeforms() {
    const bool anyChannel = std::any_of(_animationStates.begin(), _animationStates.end(), [](const AnimationState* state) {
        return !state->getDeformChannels().empty() || !state->getPoseMeshes().empty() ||
               state->posesMeshesUnsettled();
    });
    if (!anyChannel) return;
    const std::size_t slotCount = _armature->getSlots().size();
    _deformShares.assign(slotCount, LayerShare());
    for (AnimationState* state : _animationStates) {
        const float weight = state->effectiveWeight();
        for (const AnimationState::SlotChannel& channel : state->getDeformChannels()) {
            const VerticesData* shown = channel.target->shownMeshVertices();
            DeformVertices& deform = *channel.target->_deformVertices;
            if (!shown || static_cast<int>(shown->offset) != channel.sampler.deformMeshOffset()) continue;
            const unsigned int count = channel.sampler.deformCount();
            if (count == 0) continue;
            // The mesh has offsets, none yet, once a timeline is bound to it, whatever its weight.
            if (deform.vertices.empty()) {
                deform.vertices.assign(count, 0.0f);
                deform.verticesDirty = true;
            }
            if (state->weight == 0.0f) continue;
            float progress = 0.0f;
            const double time = state->getSampleTime();
            const unsigned int keyFrame = channel.sampler.keyFrameAt(time, progress, state->wraps());
            const bool changed = channel.sampler.keyFrameCount() > 1
                                     ? !state->isCompleted() || time != channel.givenTime
                                     : channel.givenKeyFrame != static_cast<int>(keyFrame);
            if (!changed && state->hasFadedIn() && !state->playheadNeverFree()) continue;
            // Until its fade-in completes (one faded out before never does), the offsets are
            // given every frame, and once more when the fade ends.
            channel.givenKeyFrame = state->hasFadedIn() ? static_cast<int>(keyFrame) : -1;
            channel.givenTime = time;
            LayerShare& blend = _deformShares[channel.target->_index];
            const float share = blend.shareOf(state, weight);
            if (!blend.touched) {
                blend.touched = true;
                deform.vertices.assign(count, 0.0f);  // keeps its capacity: no allocation per frame
                deform.verticesDirty = true;
            }
            if (deform.vertices.size() != count || share <= 0.0f) continue;
            channel.sampler.addDeform(state->getSampleTime(), share, deform.vertices.data(), state->wraps());
        }
        // A mesh the state draws undeformed, as its set-up pose, holds still with the
        // state's weight, which the layers below then lack; a state given no weight draws none.
        state->_settlePoseMeshes();
        if (state->weight == 0.0f) continue;
        for (Slot* slot : state->getPoseMeshes()) {
            if (slot->_index >= slotCount || !slot->_deformVertices) continue;
            LayerShare& blend = _deformShares[slot->_index];
            blend.shareOf(state, weight);
            if (!blend.touched) {
                blend.touched = true;
                std::fill(slot->_deformVertices->vertices.begin(), slot->_deformVertices->vertices.end(), 0.0f);
                slot->_deformVertices->verticesDirty = true;
            }
        }
    }
}

void Animation::blendConstraints() {
    // Most animations have no constraint timeline: then no constraint's weight moves.
    const bool anyChannel = std::any_of(_animationStates.begin(), _animationStates.end(), [](const AnimationState* state) {
        return !state->getConstraintChannels().empty();
    });
    if (!anyChannel) return;
    for (Constraint* constraint : _armature->getConstraints()) {
        auto* ik = dynamic_cast<IKConstraint*>(constraint);
        if (!ik) continue;
        // The data's own weight keeps what the states leave over.
        float left = 1.0f, weight = 0.0f;
        bool touched = false;
        for (const AnimationState* state : _animationStates) {
            for (const AnimationState::ConstraintChannel& channel : state->getConstraintChannels()) {
                if (channel.target != ik) continue;
                const float share = std::min(left, state->effectiveWeight());
                if (share <= 0.0f) continue;
                float values[2] = {1.0f, 1.0f};
                channel.sampler.sample(state->getSampleTime(), values, state->wraps());
                if (!touched) ik->_bendPositive = values[1] > 0.5f;
                weight += values[0] * share;
                left -= share;
                touched = true;
            }
        }
        if (touched) {
            const auto* data = static_cast<const IKConstraintData*>(ik->getConstraintData());
            ik->_weight = weight + left * data->weight;
        }
    }
}

// Slots are ordered as displays are picked: by states whose fade-in has completed, given
// weight. A state's z-order timeline orders them when its play time has moved onto another key
// frame (a key listing no slots puts them in their set-up order), and a state without one puts
// them back in their set-up order when its fade-in completes, given weight or not; otherwise the order stays,
// whichever states come and go, as the DragonBones runtime keeps it. (A state of no duration,
// whose time never moves, orders them in its first advance or never; so it is with displays.)
void Animation::applyZOrder() {
    for (const AnimationState* state : _animationStates) {
        // One played again while it still fades in orders them as it starts, as the
        // reference runtime orders them.
        const bool startsInItsFade = state->displayControl && state->startedLate();
        if ((!state->ordersSlots() && !startsInItsFade) || state->isStopped()) continue;
        const TimelineSampler* sampler = state->getZOrderSampler();
        // One without a z-order timeline puts the set-up order back whatever its weight, and
        // so does one given no weight, whose timeline orders nothing. (The weight it is given,
        // not its fade's: one whose fade-out ends in this advance still orders them.)
        if (!sampler || state->weight <= 0.0f) {
            // One stopped before its fade-in completed does so when it first moves.
            if ((state->justFadedIn() || state->startedLate()) && state->timeMoved()) restoreSetUpZOrder();
            continue;
        }
        if (!state->timeMoved()) continue;
        float progress = 0.0f;
        // A pass that goes on (played backwards round to exactly its end) stands in its last
        // frame there, as in the DragonBones runtime: the order of a key at the end is not taken.
        double time = state->getSampleTime();
        const double end = state->getTotalTime();
        if (state->wraps() && end > 0.0 && time >= end) time = std::nextafter(end, 0.0);
        const unsigned int keyFrame = sampler->keyFrameAt(time, progress, state->wraps());
        const long mark = state->keyFrameMark(*sampler, keyFrame);
        if (state->orderedKeyFrame == mark) continue;
        state->orderedKeyFrame = mark;
        orderSlots(*sampler, keyFrame);
    }
}

// Listed slots move by their offsets and the others keep their set-up order in the places left.
void Animation::orderSlots(const TimelineSampler& sampler, unsigned int keyFrame) {
    _zOrderAnimated = true;
    const int count = sampler.frameField(keyFrame, 1);
    const auto& slots = _armature->getSlots();
    const int slotCount = static_cast<int>(slots.size());
    _zOrderScratch.assign(static_cast<std::size_t>(slotCount), -1);
    _zUnchanged.clear();
    int original = 0;
    for (int pair = 0; pair + 1 < count; pair += 2) {
        const int slot = sampler.frameField(keyFrame, 2 + static_cast<unsigned int>(pair));
        const int offset = sampler.frameField(keyFrame, 3 + static_cast<unsigned int>(pair));
        if (slot < original || slot >= slotCount || slot + offset < 0 || slot + offset >= slotCount) return;
        while (original < slot) _zUnchanged.push_back(original++);
        _zOrderScratch[static_cast<std::size_t>(slot + offset)] = original++;
    }
    while (original < slotCount) _zUnchanged.push_back(original++);
    for (int place = slotCount - 1; place >= 0; --place) {
        if (_zOrderScratch[static_cast<std::size_t>(place)] == -1) {
            if (_zUnchanged.empty()) return;
            _zOrderScratch[static_cast<std::size_t>(place)] = _zUnchanged.back();
            _zUnchanged.pop_back();
        }
    }
    bool changed = false;
    for (int place = 0; place < slotCount; ++place) {
        const int setUp = _zOrderScratch[static_cast<std::size_t>(place)];
        for (Slot* slot : slots) {
            if (slot->getSlotData()->zOrder == setUp && slot->_zOrder != place) {
                slot->_setZorder(place);
                changed = true;
            }
        }
    }
    if (changed) _armature->_zOrderDirty = true;
}

void Animation::restoreSetUpZOrder() {
    if (!_zOrderAnimated) return;
    _zOrderAnimated = false;
    bool changed = false;
    for (Slot* slot : _armature->getSlots()) {
        const int setUp = slot->getSlotData()->zOrder;
        if (slot->_zOrder != setUp) {
            slot->_setZorder(setUp);
            changed = true;
        }
    }
    if (changed) _armature->_zOrderDirty = true;
}

void Animation::fadeOutOthers(const AnimationConfig& config, float fadeOutTime) {
    for (AnimationState* state : _animationStates) {
        bool fades = false;
        switch (config.fadeOutMode) {
            case AnimationFadeOutMode::SameLayer: fades = state->layer == config.layer; break;
            case AnimationFadeOutMode::SameGroup: fades = state->group == config.group; break;
            case AnimationFadeOutMode::SameLayerAndGroup:
                fades = state->layer == config.layer && state->group == config.group;
                break;
            case AnimationFadeOutMode::All: fades = true; break;
            // A single state of an animation per layer: one played beside the others fades none.
            case AnimationFadeOutMode::Single:
            case AnimationFadeOutMode::None: break;
        }
        if (fades) state->fadeOut(fadeOutTime, config.pauseFadeOut);
    }
}

AnimationState* Animation::playConfig(AnimationConfig* config) {
    if (!_armature || !_armature->getArmatureData()) {
        return nullptr;
    }
    AnimationData* animationData = findAnimation(config->animation);
    if (!animationData) {
        kite::log("DragonBones: non-existent animation: %s, armature: %s", config->animation.c_str(),
                  _armature->getName().c_str());
        return nullptr;
    }
    // Played as the single state of its animation (or name) in its layer, the state already
    // there goes on as it was, as the DragonBones runtime keeps it; one fading out gives way
    // to a new one.
    if (config->fadeOutMode == AnimationFadeOutMode::Single) {
        const std::string& stateName = config->name.empty() ? config->animation : config->name;
        for (AnimationState* state : _animationStates) {
            const bool same = state->getAnimationData() == animationData || state->name == stateName;
            if (same && state->layer == config->layer && !state->isFadeOut()) return state;
        }
    }
    // With nothing playing there is nothing to fade from: the state starts at full weight.
    if (_animationStates.empty()) {
        config->fadeInTime = 0.0f;
    }
    const float fadeInTime = config->fadeInTime < 0.0f ? animationData->fadeInTime : config->fadeInTime;
    fadeOutOthers(*config, config->fadeOutTime < 0.0f ? fadeInTime : config->fadeOutTime);
    AnimationState* state = BaseObject::borrowObject<AnimationState>();
    state->init(_armature, animationData, config);
    auto place = std::find_if(_animationStates.begin(), _animationStates.end(),
                              [state](const AnimationState* other) { return other->layer < state->layer; });
    _animationStates.insert(place, state);
    _lastAnimationState = state;
    // Child armatures that inherit animation play the animation of the same name, unless they
    // have a state of it already: that one plays on where it is, as the reference runtime
    // leaves it. A shown child's default animation, waiting for its first advance, is played
    // first, so a play before that advance finds its state as the reference runtime's does.
    for (Slot* slot : _armature->getSlots()) {
        Armature* child = slot->getShownChildArmature();
        if (child) child->playPendingDefault();
        const DisplayData* display = slot->shownDisplayData();
        const bool inherits = child && child->inheritAnimation &&
                              (!display || display->type != DisplayType::Armature ||
                               static_cast<const ArmatureDisplayData*>(display)->inheritAnimation);
        Animation* childAnimation = inherits ? child->getAnimation() : nullptr;
        if (childAnimation && childAnimation->hasAnimation(config->animation) && !childAnimation->getState(config->animation)) {
            childAnimation->fadeIn(config->animation);
        }
    }
    return state;
}

AnimationState* Animation::play(const std::string& animationName, int playTimes) {
    AnimationConfig* config = getAnimationConfig();
    config->playTimes = playTimes;
    config->fadeInTime = 0.0f;
    config->animation = animationName;
    if (config->animation.empty()) {
        // No name resumes the last state when it was stopped short of its end (one of no
        // duration is at its end once it started), or else plays its animation again from the
        // start, as the reference runtime plays it.
        if (_lastAnimationState && _lastAnimationState->isStopped() && !_lastAnimationState->passedItsEnd()) {
            _lastAnimationState->play();
            return _lastAnimationState;
        }
        const ArmatureData* data = _armature ? _armature->getArmatureData() : nullptr;
        const AnimationData* again = _lastAnimationState ? _lastAnimationState->getAnimationData() : nullptr;
        if (again) config->animation = again->name;
        else if (data && data->defaultAnimation) config->animation = data->defaultAnimation->name;
        else return nullptr;
    }
    return playConfig(config);
}

AnimationState* Animation::fadeIn(const std::string& animationName, float fadeInTime, int playTimes, int layer,
                                  const std::string& group, AnimationFadeOutMode fadeOutMode) {
    AnimationConfig* config = getAnimationConfig();
    config->fadeOutMode = fadeOutMode;
    config->playTimes = playTimes;
    config->layer = layer;
    config->fadeInTime = fadeInTime;
    config->animation = animationName;
    config->group = group;
    return playConfig(config);
}

AnimationState* Animation::gotoAndPlayByTime(const std::string& animationName, double time, int playTimes) {
    AnimationConfig* config = getAnimationConfig();
    config->playTimes = playTimes;
    config->position = time;
    config->fadeInTime = 0.0f;
    config->animation = animationName;
    return playConfig(config);
}

// Seeks by frame or progress are timed on the duration in double precision, as in the
// DragonBones runtime, so they land on their key frame.
static double preciseDuration(const AnimationData& data) {
    return data.preciseDuration(data.parent ? data.parent->frameRate : 0.0);
}

AnimationState* Animation::gotoAndPlayByFrame(const std::string& animationName, unsigned int frame, int playTimes) {
    const AnimationData* data = _armature ? findAnimation(animationName) : nullptr;
    const double time = data && data->frameCount ? preciseDuration(*data) * frame / data->frameCount : 0.0;
    return gotoAndPlayByTime(animationName, time, playTimes);
}

AnimationState* Animation::gotoAndPlayByProgress(const std::string& animationName, float progress, int playTimes) {
    const AnimationData* data = _armature ? findAnimation(animationName) : nullptr;
    return gotoAndPlayByTime(animationName, data ? preciseDuration(*data) * std::max(0.0f, progress) : 0.0,
                             playTimes);
}

AnimationState* Animation::gotoAndStopByTime(const std::string& animationName, double time) {
    AnimationState* state = gotoAndPlayByTime(animationName, time, 1);
    if (state) state->stop();
    return state;
}

AnimationState* Animation::gotoAndStopByFrame(const std::string& animationName, unsigned int frame) {
    AnimationState* state = gotoAndPlayByFrame(animationName, frame, 1);
    if (state) state->stop();
    return state;
}

AnimationState* Animation::gotoAndStopByProgress(const std::string& animationName, float progress) {
    AnimationState* state = gotoAndPlayByProgress(animationName, progress, 1);
    if (state) state->stop();
    return state;
}

// A name stops the one state getState finds, as the DragonBones runtime stops it: another
// state of that name (played in another group) plays on.
void Animation::stop(const std::string& animationName) {
    if (!animationName.empty()) {
        if (AnimationState* state = getState(animationName)) state->stop();
        return;
    }
    for (AnimationState* state : _animationStates) state->stop();
}

void Animation::reset() {
    for (AnimationState* state : _animationStates) state->returnToPool();
    _animationStates.clear();
    _lastAnimationState = nullptr;
}

// Of states of one name, the last in the list: the one played last on the lowest layer, as
// the DragonBones runtime finds it (a state fading out gives way to its replacement).
AnimationState* Animation::getState(const std::string& animationName) const {
    for (auto it = _animationStates.rbegin(); it != _animationStates.rend(); ++it) {
        if ((*it)->name == animationName) return *it;
    }
    return nullptr;
}

bool Animation::hasAnimation(const std::string& animationName) const {
    return _armature && _armature->getArmatureData() && findAnimation(animationName);
}

bool Animation::isPlaying() const {
    for (const AnimationState* state : _animationStates) {
        if (state->isPlaying()) return true;
    }
    return false;
}

bool Animation::isCompleted() const {
    if (_animationStates.empty()) return false;
    for (const AnimationState* state : _animationStates) {
        if (!state->isCompleted()) return false;
    }
    return true;
}

const std::string& Animation::getLastAnimationName() const {
    static const std::string none;
    return _lastAnimationState ? _lastAnimationState->name : none;
}

void Animation::clearObject() {
    for (AnimationState* state : _animationStates) state->returnToPool();
    for (AnimationState* state : _retiring) state->returnToPool();
    if (_animationConfig) _animationConfig->returnToPool();
    timeScale = 1.0f;
    _armature = nullptr;
    _animationConfig = nullptr;
    _lastAnimationState = nullptr;
    _animationStates.clear();
    _retiring.clear();
    _animationsReplaced = false;
    _animations.clear();
    _animationNames.clear();
    _offsets.clear();
}

}  // namespace dragonBones
