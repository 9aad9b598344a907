// JSON timelines are written into the arrays exactly as the exporter's binary twin of the
// same file holds them, so one reader serves both forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "dragonbones/runtime/animation/Animation.h"
#include "dragonbones/runtime/animation/AnimationState.h"
#include "dragonbones/runtime/animation/TimelineSampler.h"
#include "dragonbones/runtime/armature/Armature.h"
#include "dragonbones/runtime/model/AnimationData.h"
#include "dragonbones/runtime/model/ArmatureData.h"
#include "dragonbones/runtime/model/DragonBonesData.h"
#include "dragonbones/runtime/model/TimelineData.h"
#include "tests/dragonbones/runtime/FixturePaths.h"
#include "tools/dragonbones/HeadlessFactory.h"

namespace dragonBones {
namespace {

// Reads one timeline record through the offsets of its data and animation. In the header, field 2
// is the number of key frames, 3 the number of values in each, 4 the start of the values, and from
// 5 on there is one frame offset for each key frame. It holds references, so the loaded data must
// outlive it.
struct TimelineView {
    const DragonBonesData& data;
    const AnimationData& animation;
    const TimelineData& timeline;

    unsigned int header(int field) const { return data.timelineArray[timeline.offset + static_cast<unsigned>(field)]; }
    unsigned int keyFrames() const { return header(2); }
    // Position and tween type of a key frame.
    int frameField(unsigned int keyFrame, int field) const {
        // Frame offsets count from the animation's own start. With the record {100, 0, 2, 8, 0, 0,
        // 2} and a start of 0, key frame 1 reads header(6) = 2, so its position is frameArray[2]
        // and its tween type frameArray[3].
        const unsigned int frame = animation.frameOffset + header(5 + static_cast<int>(keyFrame));
        return data.frameArray[frame + static_cast<unsigned>(field)];
    }
    float value(unsigned int index) const {
        // The index runs on through all key frames: the values of key frame k begin at k *
        // header(3).
        return data.frameFloatArray[animation.frameFloatOffset + header(4) + index];
    }
};

// Compares what two records say and not where they say it: field 4 and the frame offsets may
// differ between the two forms, so they are only followed. The counts are asserted because the
// loops below use the JSON side's counts to index the binary side too.
void expectSameTimeline(const TimelineView& json, const TimelineView& binary) {
    ASSERT_EQ(json.timeline.type, binary.timeline.type);
    ASSERT_EQ(json.keyFrames(), binary.keyFrames());
    EXPECT_EQ(json.header(0), binary.header(0));
    EXPECT_EQ(json.header(1), binary.header(1));
    ASSERT_EQ(json.header(3), binary.header(3));
    for (unsigned int k = 0; k < json.keyFrames(); ++k) {
        EXPECT_EQ(json.frameField(k, 0), binary.frameField(k, 0)) << "position of key frame " << k;
        EXPECT_EQ(json.frameField(k, 1), binary.frameField(k, 1)) << "tween of key frame " << k;
    }
    for (unsigned int i = 0; i < json.keyFrames() * json.header(3); ++i) {
        // Positions and tween types are whole numbers and must be equal, while values are floats
        // and may differ by 1e-4.
        EXPECT_NEAR(json.value(i), binary.value(i), 1e-4f) << "value " << i;
    }
}

TEST(TimelineLayoutTest, BoneTimelinesMatchTheBinaryTwins) {
    const char* twins[] = {"mecha_1406", "mecha_1002_101d_show"};
    for (const char* twin : twins) {
        SCOPED_TRACE(twin);
        HeadlessFactory factory;
        const std::string base = std::string("fixtures/real/") + twin + "_ske.";
        // Both forms are loaded into one factory, kept apart by the names "json" and "binary".
        ASSERT_TRUE(factory.loadDragonBonesFile(fixturePath(base + "json"), "json"));
        ASSERT_TRUE(factory.loadDragonBonesFile(fixturePath(base + "dbbin"), "binary"));
        const DragonBonesData& json = *factory.getDragonBonesData("json");
        const DragonBonesData& binary = *factory.getDragonBonesData("binary");
        int compared = 0;
        for (const auto& armature : json.armatures) {
            const ArmatureData* other = binary.getArmature(armature.first);
            ASSERT_NE(other, nullptr);
            for (const auto& animation : armature.second->animations) {
                const AnimationData* otherAnimation = other->getAnimation(animation.first);
                ASSERT_NE(otherAnimation, nullptr);
                for (const auto& bone : animation.second->boneTimelines) {
                    SCOPED_TRACE(animation.first + "/" + bone.first);
                    const auto* otherTimelines = otherAnimation->getBoneTimelines(bone.first);
                    ASSERT_NE(otherTimelines, nullptr);
                    ASSERT_EQ(bone.second.size(), otherTimelines->size());
                    // A bone can have several timelines. They are paired by their place in the
                    // list, so both readers must give them in the same order, and a differing type
                    // fails in expectSameTimeline.
                    for (std::size_t i = 0; i < bone.second.size(); ++i) {
                        expectSameTimeline({json, *animation.second, *bone.second[i]},
                                           {binary, *otherAnimation, *(*otherTimelines)[i]});
                        ++compared;
                    }
                }
            }
        }
        // Keeps the test from passing when the loops found little or nothing to compare.
        EXPECT_GT(compared, 20);
    }
}

// Bone timelines whose key frames lie alike share one look-up of key frame and progress:
// every channel must still give exactly what its own sampler gives, at any time, played
// forwards, across the loop and sought backwards.
TEST(TimelineLayoutTest, SharedLookUpsSampleAsEachTimelineAlone) {
    const char* twins[] = {"mecha_1406", "mecha_1002_101d_show"};
    for (const char* twin : twins) {
        SCOPED_TRACE(twin);
        HeadlessFactory factory;
        ASSERT_TRUE(factory.loadDragonBonesFile(fixturePath(std::string("fixtures/real/") + twin + "_ske.json"), "data"));
        const DragonBonesData& data = *factory.getDragonBonesData("data");
        int compared = 0;
        for (const auto& armatureEntry : data.armatures) {
            Armature* armature = factory.buildArmature(armatureEntry.first, "data");
            ASSERT_NE(armature, nullptr);
            for (const std::string& name : armature->getAnimation()->getAnimationNames()) {
                SCOPED_TRACE(name);
                AnimationState* state = armature->getAnimation()->play(name);
                ASSERT_NE(state, nullptr);
                const double duration = state->getTotalTime();
                // The order matters. With a duration of 2 s the times are 0, 0.6, 0.62, 1.4, 2,
                // 0.1, 0.6 and about 0.042: forwards in small and large steps, on to the end, then
                // back, forwards and back again. A look-up kept from an earlier time would show as
                // a wrong value.
                const double times[] = {0.0, duration * 0.3, duration * 0.31, duration * 0.7, duration,
                                        duration * 0.05, duration * 0.3, 1.0 / 24.0};
                for (const double time : times) {
                    for (const AnimationState::BoneChannel& channel : state->getBoneChannels()) {
                        // Both buffers start at zero, so a channel that writes a single value
                        // leaves the second float alike in both.
                        float shared[2] = {0.0f, 0.0f}, alone[2] = {0.0f, 0.0f};
                        // Goes through the state and its shared look-up, while the next call asks
                        // the channel's own sampler directly.
                        state->sampleBoneChannel(channel, time, shared);
                        channel.sampler.sample(time, alone);
                        // Compares the bytes of both floats, so not even a rounding difference is
                        // allowed.
                        EXPECT_EQ(0, std::memcmp(shared, alone, sizeof shared)) << "at " << time;
                        ++compared;
                    }
                }
            }
            armature->returnToPool();
        }
        EXPECT_GT(compared, 100);
    }
}

// A record whose value count is not its kind's (the reader refuses those) still cannot make
// the sampler write past the buffer it is given.
TEST(TimelineLayoutTest, SamplingWritesNoMoreThanTheBufferHolds) {
    // The objects are filled by hand, without a reader. The offsets that are not set stay as the
    // pool gives them, and the expected values below hold only if they are 0.
    DragonBonesData* data = BaseObject::borrowObject<DragonBonesData>();
    AnimationData* animation = BaseObject::borrowObject<AnimationData>();
    TimelineData* timeline = BaseObject::borrowObject<TimelineData>();
    timeline->type = TimelineType::BoneTranslate;
    // Two key frames of eight values each, a line tween between them.
    data->timelineArray = {100, 0, 2, 8, 0, 0, 2};
    // Pairs of position and tween type: key frame 0 lies at frame 0 with tween 1, key frame 1 at
    // frame 10 with tween 0.
    data->frameArray = {0, 1, 10, 0};
    // Key frame 0 gets the values 0 to 7 and key frame 1 the values 8 to 15.
    for (int i = 0; i < 16; ++i) data->frameFloatArray.push_back(static_cast<float>(i));
    TimelineSampler sampler;
    sampler.init(data, animation, timeline, 24.0f);
    for (const double time : {0.0, 5.0 / 24.0}) {
        SCOPED_TRACE(time);
        // Two floats for the values and six behind them make eight, so a sampler that wrote all
        // eight values of a key frame would land in after and not outside the struct.
        struct {
            float values[2];
            float after[6];
        } buffer;
        // -1 lies outside the range 0 to 15 of the values, so no sampled value can be mistaken for
        // an untouched one.
        std::fill(std::begin(buffer.after), std::end(buffer.after), -1.0f);
        sampler.sample(time, buffer.values);
        float progress = 0.0f;
        const unsigned int keyFrame = sampler.keyFrameAt(time, progress);
        // The second way to the values, look-up and then read, writes to the same buffer, so the
        // check of after covers both ways.
        sampler.valuesAt(keyFrame, progress, buffer.values);
        // 5/24 s at 24 frames a second is frame 5, halfway to frame 10, so the first value lies
        // halfway from 0 to 8, at 4.
        EXPECT_EQ(buffer.values[0], time == 0.0 ? 0.0f : 4.0f);
        for (const float untouched : buffer.after) EXPECT_EQ(untouched, -1.0f);
    }
    timeline->returnToPool();
    animation->returnToPool();
    data->returnToPool();
}

}  // namespace
}  // namespace dragonBones
