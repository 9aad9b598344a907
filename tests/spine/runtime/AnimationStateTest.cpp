/*
 * Checks how an animation state reports, queues, mixes and reuses its track entries, and how
 * timelines form property ids, skip targets that do not exist and follow edits to their keys. The
 * fixture loads the showcase skeleton and sets a listener that writes each report as a line into
 * one shared list; tests empty that list just before the step they look at, then compare it whole
 * or filtered. The tests outside the fixture build their own state or timelines. Two tests also
 * count live memory blocks after an inner scope has closed, to see that what was made inside it
 * was given back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "spine/runtime/Animation.h"
#include "spine/runtime/AnimationState.h"
#include "spine/runtime/AnimationStateData.h"
#include "spine/runtime/AttachmentTimeline.h"
#include "spine/runtime/Bone.h"
#include "spine/runtime/ColorTimeline.h"
#include "spine/runtime/DeformTimeline.h"
#include "spine/runtime/DrawOrderTimeline.h"
#include "spine/runtime/EventTimeline.h"
#include "spine/runtime/IkConstraintTimeline.h"
#include "spine/runtime/MeshAttachment.h"
#include "spine/runtime/PathConstraintMixTimeline.h"
#include "spine/runtime/PathConstraintPositionTimeline.h"
#include "spine/runtime/PathConstraintSpacingTimeline.h"
#include "spine/runtime/RotateTimeline.h"
#include "spine/runtime/ScaleTimeline.h"
#include "spine/runtime/ShearTimeline.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/SkeletonData.h"
#include "spine/runtime/Slot.h"
#include "spine/runtime/TransformConstraintTimeline.h"
#include "spine/runtime/TranslateTimeline.h"
#include "spine/runtime/TwoColorTimeline.h"
#include "tests/spine/runtime/CountingExtension.h"
#include "tools/spine/SkeletonFiles.h"

namespace {

using namespace spine;

// Global because the listeners are plain functions and cannot carry state of their own.
std::vector<std::string> heard;

// Gives lines such as "state start walk". The kinds are indexed by the event type's value, so
// their order has to follow the enum. The entry's animation is read here, which means it must
// still be set when the dispose report comes.
std::string describe(const char* who, EventType type, TrackEntry* entry) {
    static const char* kinds[] = {"start", "interrupt", "end", "complete", "dispose", "event"};
    return std::string(who) + " " + kinds[type] + " " + entry->getAnimation()->getName().buffer();
}

void entryListener(AnimationState*, EventType type, TrackEntry* entry, Event*) { heard.push_back(describe("entry", type, entry)); }
void stateListener(AnimationState*, EventType type, TrackEntry* entry, Event*) { heard.push_back(describe("state", type, entry)); }

class AnimationStateTest : public ::testing::Test {
protected:
    // If loading fails, the assertion leaves SetUp early and the test body is not run; TearDown
    // then deletes null pointers, which does nothing.
    void SetUp() override {
        heard.clear();
        ASSERT_TRUE(files.load("fixtures/showcase.json", "fixtures/showcase.atlas")) << files.error();
        data = new AnimationStateData(files.data());
        state = new AnimationState(data);
        skeleton = new Skeleton(files.data());
        state->setListener(stateListener);
    }
    void TearDown() override {
        // The state was built on the data, so it goes first. The skeleton data under both belongs
        // to the files member, which is destroyed only after TearDown.
        delete state;
        delete data;
        delete skeleton;
    }
    // Plays the state at 60 frames a second, so 70 frames are about 1.17 seconds. Each step
    // advances time before it poses the skeleton.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            state->update(1.0f / 60);
            state->apply(*skeleton);
        }
    }
    kite::spinetool::SkeletonFiles files;
    AnimationStateData* data = nullptr;
    AnimationState* state = nullptr;
    Skeleton* skeleton = nullptr;
};

TEST_F(AnimationStateTest, EachReportGoesToTheEntryFirstThenTheState) {
    TrackEntry* entry = state->setAnimation(0, "still", false);
    entry->setListener(entryListener);
    // Drops the start report of setAnimation, which came before the entry had its own listener.
    heard.clear();
    state->clearTrack(0);
    std::vector<std::string> expected = {"entry end still", "state end still", "entry dispose still", "state dispose still"};
    EXPECT_EQ(expected, heard);
}

TEST_F(AnimationStateTest, ClearingEndsThenDisposesEveryEntryOfTheTrack) {
    state->setAnimation(0, "walk", true);
    frames(2);
    // Two frames are about 0.03 of the 0.5 seconds of mixing, so when the track is cleared "walk"
    // is still being mixed out under "idle" and "still" is still waiting.
    state->setAnimation(0, "idle", true)->setMixDuration(0.5f);
    state->addAnimation(0, "still", false, 0);
    frames(2);
    heard.clear();
    state->clearTracks();
    // The current entry comes first, then the queued one, then the one being mixed out. "still" is
    // disposed without an end report because it never started.
    std::vector<std::string> expected = {"state end idle", "state dispose idle", "state dispose still", "state end walk",
                                         "state dispose walk"};
    EXPECT_EQ(expected, heard);
    EXPECT_EQ(nullptr, state->getCurrent(0));
}

TEST_F(AnimationStateTest, ADisabledQueueHoldsReportsUntilEnabled) {
    state->disableQueue();
    state->setAnimation(0, "walk", false);
    EXPECT_TRUE(heard.empty());
    state->enableQueue();
    // No time passes in this update; it gives the state a turn to send what it held back. The list
    // is checked only after it.
    state->update(0);
    EXPECT_EQ(std::vector<std::string>{"state start walk"}, heard);
}

void restartIdleOnEnd(AnimationState* state, EventType type, TrackEntry* entry, Event*) {
    heard.push_back(describe("state", type, entry));
    // Acts on the complete report, not on the end report. The name check keeps the completion of
    // "idle" from setting "idle" again. Setting an animation here changes the track from inside a
    // report, which is what the test is after.
    if (type == EventType_Complete && std::string(entry->getAnimation()->getName().buffer()) == "walk")
        state->setAnimation(0, "idle", false);
}

TEST_F(AnimationStateTest, AListenerMaySetAnAnimation) {
    state->setListener(restartIdleOnEnd);
    state->setAnimation(0, "walk", false);
    // Long enough for "walk" to complete once and for the listener to put "idle" in its place.
    frames(70);
    ASSERT_NE(nullptr, state->getCurrent(0));
    EXPECT_STREQ("idle", state->getCurrent(0)->getAnimation()->getName().buffer());
    std::vector<std::string> expected = {"state start walk", "state complete walk", "state interrupt walk",
                                         "state start idle"};
    std::vector<std::string> lifecycle;
    for (const std::string& line : heard) {
        // Events keyed in the animation land in the same list and would break up the order, so
        // they are left out.
        if (line.find(" event ") == std::string::npos) lifecycle.push_back(line);
    }
    // Only the first four reports matter; what follows, such as the end of "walk", is cut off. If
    // fewer came, the list stays short and the comparison fails.
    lifecycle.resize(std::min(lifecycle.size(), expected.size()));
    EXPECT_EQ(expected, lifecycle);
}

TEST_F(AnimationStateTest, ADisposedEntryIsResetAndReused) {
    TrackEntry* first = state->setAnimation(0, "walk", true);
    // Values unlike a new entry's, so that anything left over from the first use would show below.
    first->setAlpha(0.25f);
    first->setListener(entryListener);
    first->setRendererObject(&heard);
    state->clearTrack(0);
    TrackEntry* second = state->setAnimation(0, "idle", false);
    // The same object comes back, so a pointer kept past the dispose report may later stand for
    // another animation. Without the reset the old listener would hear about the new one.
    EXPECT_EQ(first, second);
    EXPECT_EQ(1.0f, second->getAlpha());
    EXPECT_EQ(nullptr, second->getListener());
    EXPECT_EQ(nullptr, second->getRendererObject());
    EXPECT_FALSE(second->getLoop());
}

TEST_F(AnimationStateTest, OutOfRangeTracksAndMissingAnimationsAreRefused) {
    // The largest size_t, the first index past the limit, and a value whose low 32 bits are zero,
    // which would pass for track 0 if it were cut to 32 bits.
    const size_t badTracks[] = {(size_t)-1, AnimationState::MaxTrackIndex + 1, (size_t)1 << 40};
    for (size_t track : badTracks) {
        EXPECT_EQ(nullptr, state->setAnimation(track, "walk", false));
        EXPECT_EQ(nullptr, state->addAnimation(track, "walk", false, 0));
        EXPECT_EQ(nullptr, state->setEmptyAnimation(track, 0.2f));
        EXPECT_EQ(nullptr, state->getCurrent(track));
        // Returns nothing to check; it only has to leave the state as it was.
        state->clearTrack(track);
    }
    // A refused call must not have lengthened the track list on its way out.
    EXPECT_EQ(0u, state->getTracks().size());
    // The cast chooses the overload that takes an Animation pointer over the one that takes a
    // name.
    EXPECT_EQ(nullptr, state->setAnimation(0, (Animation*)nullptr, false));
    EXPECT_EQ(nullptr, state->addAnimation(0, (Animation*)nullptr, false, 0));
    EXPECT_EQ(nullptr, state->setAnimation(0, "no-such-animation", false));
    // The limit itself is still a valid track.
    EXPECT_NE(nullptr, state->setAnimation(AnimationState::MaxTrackIndex, "walk", false));
}

TEST_F(AnimationStateTest, MixesByNameIgnoreUnknownNames) {
    Animation* walk = files.data()->findAnimation("walk");
    Animation* idle = files.data()->findAnimation("idle");
    data->setDefaultMix(0.1f);
    data->setMix("walk", "idle", 0.4f);
    data->setMix("walk", "nothing", 0.9f);
    data->setMix("nothing", "idle", 0.9f);
    EXPECT_FLOAT_EQ(0.4f, data->getMix(walk, idle));
    // A mix time holds for one direction only: "idle" to "walk" was not set and falls back to the
    // default of 0.1.
    EXPECT_FLOAT_EQ(0.1f, data->getMix(idle, walk));
}

// Timelines whose index does not exist in the skeleton, or whose deform does not fit the
// attachment, change nothing when applied.
// A negative index makes a timeline's property id look like another kind's (a colour at
// slot -1 reads as an attachment's); the state must still apply each timeline as what it is,
// as the only entry and mixed with another. The benchmark skeleton has slots enough for a
// colour timeline's fields read as an attachment timeline's to name one.
TEST(AnimationStateIndices, NegativeIndicesAreSkippedByTheState) {
    // Made before the inner scope, so that everything built in it is gone when the blocks are
    // counted.
    kite::test::CountingExtension counting;
    {
        kite::spinetool::SkeletonFiles files;
        ASSERT_TRUE(files.load("fixtures/benchmark.json", "fixtures/benchmark.atlas")) << files.error();
        AnimationStateData data(files.data());
        AnimationState state(&data);
        Skeleton skeleton(files.data());
        Vector<Timeline*> timelines;
        ColorTimeline* color = new ColorTimeline(2);
        // A colour's id is (5 << 24) plus the slot, so slot -1 gives 83886079, the same number as
        // attachment kind 4 with index 16777215.
        color->setSlotIndex(-1);
        TranslateTimeline* translate = new TranslateTimeline(2);
        // Likewise (1 << 24) - 1 is 16777215, which falls in the range of kind 0, a rotation.
        translate->setBoneIndex(-1);
        for (int i = 0; i < 2; ++i) {
            // Half transparent and ten units off, so a key that did reach a slot or bone would
            // differ from the setup pose.
            color->setFrame(i, (float)i, 0.5f, 0.5f, 0.5f, 0.5f);
            translate->setFrame(i, (float)i, 10, 10);
        }
        timelines.add(color);
        timelines.add(translate);
        Animation animation("negative", timelines, 1);
        auto frames = [&](int count) {
            for (int i = 0; i < count; ++i) {
                state.update(1.0f / 60);
                state.apply(skeleton);
            }
        };
        // The bad animation plays alone, then is mixed out under "loop", then is mixed in over it.
        // Three frames are 0.05 seconds, so both mixes are still under way when applied.
        state.setAnimation(0, &animation, true);
        frames(3);
        state.setAnimation(0, "loop", true)->setMixDuration(0.5f);
        frames(3);
        state.setAnimation(0, &animation, true)->setMixDuration(0.5f);
        frames(3);
        for (size_t i = 0; i < skeleton.getSlots().size(); ++i) {
            // Full alpha and a present attachment are the setup values; a colour timeline taken
            // for an attachment timeline could have changed the attachment.
            EXPECT_EQ(1.0f, skeleton.getSlots()[i]->getColor().a) << i;
            EXPECT_NE(nullptr, skeleton.getSlots()[i]->getAttachment()) << i;
        }
        // The animation is declared after the state and so is destroyed before it. Clearing the
        // tracks drops the entries that point to it while it still exists.
        state.clearTracks();
    }
    EXPECT_EQ(0u, counting.liveBlocks());
}

TEST_F(AnimationStateTest, TimelinesOutsideTheSkeletonAreSkipped) {
    kite::test::CountingExtension counting;
    {
        Vector<Timeline*> timelines;
        RotateTimeline* rotate = new RotateTimeline(2);
        rotate->setBoneIndex(999);
        rotate->setFrame(0, 0, 10);
        rotate->setFrame(1, 1, 20);
        // This one and the ik, path mix and two colour timelines get no key at all: their index
        // alone has to stop them.
        ColorTimeline* color = new ColorTimeline(1);
        color->setSlotIndex(-3);
        IkConstraintTimeline* ik = new IkConstraintTimeline(1);
        ik->setIkConstraintIndex(50);
        PathConstraintMixTimeline* mix = new PathConstraintMixTimeline(1);
        mix->setPathConstraintIndex(-1);
        DeformTimeline* deform = new DeformTimeline(1);
        // A real slot and its real mesh, so the count of values is the one thing wrong with this
        // deform.
        int slot = skeleton->findSlotIndex("skin-mesh");
        MeshAttachment* mesh = dynamic_cast<MeshAttachment*>(skeleton->getAttachment(slot, "skin-mesh"));
        ASSERT_NE(nullptr, mesh);
        deform->setSlotIndex(slot);
        deform->setAttachment(mesh);
        Vector<float> wrongCount;
        // Three values of 1, which do not fit the vertices of the mesh.
        wrongCount.setSize(3, 1);
        deform->setFrame(0, 0, wrongCount);
        TwoColorTimeline* twoColor = new TwoColorTimeline(1);
        twoColor->setSlotIndex(999);
        // The reverse case: a real attachment, but a slot that does not exist.
        DeformTimeline* farDeform = new DeformTimeline(1);
        farDeform->setSlotIndex(999);
        farDeform->setAttachment(mesh);
        farDeform->setFrame(0, 0, wrongCount);
        timelines.add(twoColor);
        timelines.add(farDeform);
        timelines.add(rotate);
        timelines.add(color);
        timelines.add(ik);
        timelines.add(mix);
        timelines.add(deform);
        // The timelines are made with new and not deleted here; the animation takes them over, and
        // the block count at the end confirms it.
        Animation animation("bad", timelines, 1);
        skeleton->setToSetupPose();
        animation.apply(*skeleton, 0, 0.5f, false, nullptr, 1, MixBlend_Setup, MixDirection_In);
        // An empty deform means the slot still shows the mesh in its setup shape.
        EXPECT_EQ(0u, skeleton->getSlots()[slot]->getDeform().size());
        for (size_t i = 0; i < skeleton->getBones().size(); ++i) EXPECT_TRUE(std::isfinite(skeleton->getBones()[i]->getRotation()));
    }
    EXPECT_EQ(0u, counting.liveBlocks());
}

// Queued after a looping entry with no delay of its own, an animation starts at the end of
// the loop under way, however many loops a tiny duration makes of the time played.
TEST(AnimationStateQueue, AfterALoopTheNextStartsWhereTheLoopUnderWayEnds) {
    // The expected delay is the duration times the loops begun: 1 second over 0.4 is 2.5 loops, so
    // the third is under way and ends at 1.2. With nothing played the first loop counts, giving 2.
    // For 1e-30 the loop count is about 1e30, far more than an integer holds, and the end of the
    // loop is as good as the time played.
    const struct {
        float duration, played, delay;
    } cases[] = {{1, 0.25f, 1}, {1, 2.5f, 3}, {0.4f, 1, 1.2f}, {2, 0, 2}, {1e-30f, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.duration);
        SkeletonData skeletonData;
        Vector<Timeline*> noTimelines;
        // Declared before the state so that it outlives the entries pointing to it. It needs no
        // timelines, as only its duration counts here.
        Animation animation("loop", noTimelines, c.duration);
        AnimationStateData data(&skeletonData);
        AnimationState state(&data);
        state.setAnimation(0, &animation, true);
        state.update(c.played);
        // A delay of 0 asks the state to work out the start from the entry before.
        TrackEntry* next = state.addAnimation(0, &animation, false, 0);
        ASSERT_NE(nullptr, next);
        EXPECT_NEAR(c.delay, next->getDelay(), 1e-6);
    }
}

struct PropertyCase {
    const char* name;
    int expected;
    int actual;
};

// The kind sits above the low 24 bits and the index in them: shear is kind 3, so bone 3 gives
// 50331648 + 3. Rotation is kind 0 and its id is the bare index. Events and draw order belong to
// no bone or slot and have the kind alone. The expected numbers are written out, so a renumbered
// kind makes the test fail.
TEST(TimelinePropertyId, KindShiftedBy24PlusTheIndex) {
    RotateTimeline rotate(1);
    rotate.setBoneIndex(3);
    TranslateTimeline translate(1);
    translate.setBoneIndex(3);
    ScaleTimeline scale(1);
    scale.setBoneIndex(3);
    ShearTimeline shear(1);
    shear.setBoneIndex(3);
    AttachmentTimeline attachment(1);
    attachment.setSlotIndex(5);
    ColorTimeline color(1);
    color.setSlotIndex(5);
    EventTimeline events(1);
    DrawOrderTimeline drawOrder(1);
    IkConstraintTimeline ik(1);
    ik.setIkConstraintIndex(2);
    TransformConstraintTimeline transform(1);
    transform.setTransformConstraintIndex(2);
    PathConstraintPositionTimeline position(1);
    position.setPathConstraintIndex(2);
    PathConstraintSpacingTimeline spacing(1);
    spacing.setPathConstraintIndex(2);
    PathConstraintMixTimeline mix(1);
    mix.setPathConstraintIndex(2);
    TwoColorTimeline twoColor(1);
    twoColor.setSlotIndex(5);
    // Its id is assigned at run time, so the expected deform id has to ask for it.
    MeshAttachment mesh("m");
    DeformTimeline deform(1);
    deform.setSlotIndex(5);
    deform.setAttachment(&mesh);
    const PropertyCase cases[] = {
        {"rotate", 3, rotate.getPropertyId()},
        {"translate", 16777216 + 3, translate.getPropertyId()},
        {"scale", 33554432 + 3, scale.getPropertyId()},
        {"shear", 50331648 + 3, shear.getPropertyId()},
        {"attachment", 67108864 + 5, attachment.getPropertyId()},
        {"color", 83886080 + 5, color.getPropertyId()},
        {"event", 117440512, events.getPropertyId()},
        {"draw order", 134217728, drawOrder.getPropertyId()},
        {"ik", 150994944 + 2, ik.getPropertyId()},
        {"transform", 167772160 + 2, transform.getPropertyId()},
        {"path position", 184549376 + 2, position.getPropertyId()},
        {"path spacing", 201326592 + 2, spacing.getPropertyId()},
        {"path mix", 218103808 + 2, mix.getPropertyId()},
        {"two colour", 234881024 + 5, twoColor.getPropertyId()},
        // Deform keys by attachment as well: (6 << 27) + the attachment's id + the slot.
        {"deform", 805306368 + mesh.getId() + 5, deform.getPropertyId()},
    };
    for (const PropertyCase& c : cases) EXPECT_EQ(c.expected, c.actual) << c.name;
}

}  // namespace

// A timeline asked twice for one time answers the second time from the keys and curves as
// they are then, whichever way they were changed in between.
struct KeyEditCase {
    const char* name;
    // A plain function pointer; the lambdas in the table capture nothing and convert to it.
    void (*edit)(RotateTimeline& rotate, TranslateTimeline& translate);
    // What the bone must show after the edit. A negative rotation marks a case whose exact values
    // are not given and are checked by proportion.
    float rotation, x, y;
};

TEST(TimelineKeyEdits, ASecondAskAtOneTimeSeesTheEditedKeys) {
    // Unedited keys run from 0 to 40 and from 0, 0 to 10, 20, so half way gives 20, 5 and 10.
    // Raising the second keys to 80 and 30, 40 doubles or triples these. Rotation frames are time
    // and angle, so index 3 is the second angle; translation frames are time, x and y, so index 4
    // is the second x and y stays at 10. Stepped curves hold the first key, 0, until the second.
    const KeyEditCase cases[] = {
        {"unchanged", [](RotateTimeline&, TranslateTimeline&) {}, 20, 5, 10},
        {"setFrame", [](RotateTimeline& r, TranslateTimeline& t) { r.setFrame(1, 1, 80); t.setFrame(1, 1, 30, 40); }, 40, 15, 20},
        {"frames written", [](RotateTimeline& r, TranslateTimeline& t) { r.getFrames()[3] = 80; t.getFrames()[4] = 30; }, 40, 15, 10},
        {"setStepped", [](RotateTimeline& r, TranslateTimeline& t) { r.setStepped(0); t.setStepped(0); }, 0, 0, 0},
        {"curves written", [](RotateTimeline& r, TranslateTimeline& t) { r.getCurves()[0] = CurveTimeline::STEPPED; t.getCurves()[0] = CurveTimeline::STEPPED; }, 0, 0, 0},
        {"setLinear", [](RotateTimeline& r, TranslateTimeline& t) { r.setStepped(0); t.setStepped(0); r.setLinear(0); t.setLinear(0); }, 20, 5, 10},
        {"setCurve", [](RotateTimeline& r, TranslateTimeline& t) { r.setCurve(0, 0, 1, 0, 1); t.setCurve(0, 0, 1, 0, 1); }, -1, -1, -1},
    };
    kite::spinetool::SkeletonFiles files;
    ASSERT_TRUE(files.load("fixtures/benchmark.json", "fixtures/benchmark.atlas")) << files.error();
    Skeleton skeleton(files.data());
    Bone& bone = *skeleton.getBones()[1];
    // With a setup pose of zero the bone shows the timeline's value itself, with nothing added.
    ASSERT_EQ(0, bone.getData().getRotation());
    ASSERT_EQ(0, bone.getData().getX());
    ASSERT_EQ(0, bone.getData().getY());
    for (const KeyEditCase& c : cases) {
        // New timelines for each case, so no edit carries over; the setup blend likewise starts
        // from the setup pose and not from the last case's result.
        RotateTimeline rotate(2);
        TranslateTimeline translate(2);
        rotate.setBoneIndex(1);
        translate.setBoneIndex(1);
        rotate.setFrame(0, 0, 0);
        rotate.setFrame(1, 1, 40);
        translate.setFrame(0, 0, 0, 0);
        translate.setFrame(1, 1, 10, 20);
        // The first ask, at the same time as the one after the edit, gives the timelines the
        // chance to keep a result that the edit must then outdate.
        rotate.apply(skeleton, 0, 0.5f, nullptr, 1, MixBlend_Setup, MixDirection_In);
        translate.apply(skeleton, 0, 0.5f, nullptr, 1, MixBlend_Setup, MixDirection_In);
        c.edit(rotate, translate);
        rotate.apply(skeleton, 0, 0.5f, nullptr, 1, MixBlend_Setup, MixDirection_In);
        translate.apply(skeleton, 0, 0.5f, nullptr, 1, MixBlend_Setup, MixDirection_In);
        if (c.rotation < 0) {
            // Eased from the linear half way: the curve's own value, not the kept one.
            EXPECT_NE(20, bone.getRotation()) << c.name;
            EXPECT_NE(5, bone.getX()) << c.name;
            // Both timelines got the same curve, so each must have covered the same share of its
            // range, 40 for the angle and 10 for x.
            EXPECT_NEAR(bone.getRotation() / 40, bone.getX() / 10, 1e-6) << c.name;
            continue;
        }
        EXPECT_FLOAT_EQ(c.rotation, bone.getRotation()) << c.name;
        EXPECT_FLOAT_EQ(c.x, bone.getX()) << c.name;
        EXPECT_FLOAT_EQ(c.y, bone.getY()) << c.name;
    }
}
