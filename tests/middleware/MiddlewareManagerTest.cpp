// The two phases of the middleware objects: call order, removal and re-adding during a
// phase, render-order sorting, and the ids handed to modules.
#include "middleware/MiddlewareManager.h"
#include "middleware/SpriteFrame.h"
#include "middleware/Texture2D.h"

#include "foundation/AutoreleasePool.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kite {
namespace middleware {
namespace {

// Writes every phase call into a log shared by all recorders of a test, so that one comparison
// checks both which objects were called and in what order. The log is borrowed and must outlive
// the recorder. The onUpdate hook lets a test change the manager from inside a running update.
class Recorder : public IMiddleware {
public:
    Recorder(std::string name, std::vector<std::string>* log, uint32_t order = 0)
        : _name(std::move(name)), _log(log), _order(order) {}
    void update(float) override {
        _log->push_back("update " + _name);
        // The line is logged before the hook runs, so whatever the hook sets off, such as a nested
        // phase, appears after this object's own entry.
        if (onUpdate) onUpdate();
    }
    void render(float) override { _log->push_back("render " + _name); }
    uint32_t getRenderOrder() const override { return _order; }

    std::function<void()> onUpdate;

private:
    std::string _name;
    std::vector<std::string>* _log;
    uint32_t _order;
};

// Logs which of the manager's look-ahead stages reach it, and when.
class LookAheadRecorder : public Recorder {
public:
    // The name and log are kept a second time here because those of the base class are private.
    LookAheadRecorder(std::string name, std::vector<std::string>* log) : Recorder(name, log), _name(name), _log(log) {}
    void prefetchForUpdate(int stage) const override { _log->push_back(_name + " ahead " + std::to_string(stage)); }

private:
    std::string _name;
    std::vector<std::string>* _log;
};

class MiddlewareManagerTest : public ::testing::Test {
protected:
    // The manager is a single shared instance, so it is destroyed after each test to keep
    // registrations from leaking into the next one. The recorders are locals of the test body and
    // already gone by now, so this must not call into any still registered.
    void TearDown() override { MiddlewareManager::destroyInstance(); }
    // The framework builds a new fixture object per test, so this initializer fetches the manager
    // afresh each time.
    MiddlewareManager* manager = MiddlewareManager::getInstance();
    std::vector<std::string> log;
};

TEST_F(MiddlewareManagerTest, ObjectRemovedByAnotherDuringUpdateIsSkippedAndThenGone) {
    Recorder a("a", &log), b("b", &log);
    // When a removes b, b is still waiting for its turn in the same update, so its entry must not
    // appear in the log at all.
    a.onUpdate = [&] { manager->removeMiddleware(&b); };
    manager->addMiddleware(&a);
    manager->addMiddleware(&b);
    manager->update(0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{"update a"}));
    EXPECT_EQ(manager->getUpdateList(), (std::vector<IMiddleware*>{&a}));
}

// Each object hears every stage in order, the first four objects before its turn and the
// last one before; one removed during the phase (its memory may be gone) hears no more.
TEST_F(MiddlewareManagerTest, ObjectsAheadHearTheirStagesInOrderUntilRemoved) {
    static_assert(IMiddleware::kPrefetchStages == 4, "the expected log counts four stages");
    // The manager is given raw pointers, so each object is allocated on its own and keeps its
    // address while the vector grows.
    std::vector<std::unique_ptr<LookAheadRecorder>> objects;
    for (const char* name : {"a", "b", "c", "d", "e", "f"}) {
        objects.push_back(std::make_unique<LookAheadRecorder>(name, &log));
        manager->addMiddleware(objects.back().get());
    }
    // By the time a's hook runs, d has already heard stage 1; its stages 2 and 3 and its update
    // are what must be missing below.
    objects[0]->onUpdate = [&] { manager->removeMiddleware(objects[3].get()); };
    manager->update(0);
    // Before the turn at index i, stage s goes to index i + 4 - s. For a (0) that is e, d, c, b
    // with stages 0 to 3. For b (1) it is f, e, d, c, with d's stage 2 dropped because d has been
    // removed. The turn of d itself still sends stages 2 and 3 to f and e, but has no update.
    EXPECT_EQ(log, (std::vector<std::string>{"e ahead 0", "d ahead 1", "c ahead 2", "b ahead 3", "update a",
                                             "f ahead 0", "e ahead 1", "c ahead 3", "update b",
                                             "f ahead 1", "e ahead 2", "update c",
                                             "f ahead 2", "e ahead 3",
                                             "f ahead 3", "update e",
                                             "update f"}));
}

// Adding b again in the phase that removed it cancels the removal: b still gets its turn in this
// very update, unlike an object that is new to the manager, and the size of 2 shows that it was
// not listed twice.
TEST_F(MiddlewareManagerTest, RemovedAndAddedAgainWithinAPhaseStaysRegistered) {
    Recorder a("a", &log), b("b", &log);
    a.onUpdate = [&] {
        manager->removeMiddleware(&b);
        manager->addMiddleware(&b);
    };
    manager->addMiddleware(&a);
    manager->addMiddleware(&b);
    manager->update(0);
    EXPECT_EQ(log, (std::vector<std::string>{"update a", "update b"}));
    EXPECT_EQ(manager->getUpdateList().size(), 2u);
}

// The late object misses the update that was running when it was added, yet is already served by
// the render that follows, so joining waits for the next phase and not for the next frame.
TEST_F(MiddlewareManagerTest, ObjectAddedDuringAPhaseJoinsFromTheNextPhase) {
    Recorder a("a", &log), late("late", &log);
    a.onUpdate = [&] { manager->addMiddleware(&late); };
    manager->addMiddleware(&a);
    manager->update(0);
    a.onUpdate = nullptr;
    manager->render(0);
    EXPECT_EQ(log, (std::vector<std::string>{"update a", "render a", "render late"}));
}

// The first render still goes in the order of adding, 3, 1, 2, and only the second one follows the
// render orders, 1, 2, 3. An object may therefore be drawn out of order for one frame.
TEST_F(MiddlewareManagerTest, OutOfOrderRenderOrdersAreSortedForTheNextFrame) {
    Recorder three("3", &log, 3), one("1", &log, 1), two("2", &log, 2);
    for (Recorder* r : {&three, &one, &two}) manager->addMiddleware(r);
    manager->render(0);
    manager->render(0);
    EXPECT_EQ(log, (std::vector<std::string>{"render 3", "render 1", "render 2", "render 1", "render 2", "render 3"}));
}

TEST_F(MiddlewareManagerTest, RemovalOutsideAPhaseIsImmediateAndAddingTwiceKeepsOne) {
    Recorder a("a", &log);
    manager->addMiddleware(&a);
    manager->addMiddleware(&a);
    EXPECT_EQ(manager->getUpdateList().size(), 1u);
    manager->removeMiddleware(&a);
    // Removing an object that is no longer registered must do nothing.
    manager->removeMiddleware(&a);
    EXPECT_TRUE(manager->getUpdateList().empty());
}

// What an object's callback may do to the manager in the middle of a phase: run a phase
// of its own (removing an object there), or destroy the single manager.
TEST_F(MiddlewareManagerTest, APhaseRunFromInsideAPhaseKeepsTheListUntilTheOuterOneEnds) {
    Recorder a("a", &log), b("b", &log), c("c", &log);
    // The nested update calls a again, so without this flag the hook would recurse without end.
    bool nested = false;
    a.onUpdate = [&] {
        if (nested) return;
        nested = true;
        // The removal comes before the nested phases, so those as well as the outer update have to
        // pass b over.
        manager->removeMiddleware(&b);
        manager->render(0.016f);
        manager->update(0.016f);
    };
    manager->addMiddleware(&a);
    manager->addMiddleware(&b);
    manager->addMiddleware(&c);
    manager->update(0.016f);
    // The first entry is the outer update reaching a, the next four are the nested render and
    // update, and the last is the outer update going on to c. Had a nested phase erased b, c would
    // have moved from index 2 to index 1 and an outer walk by index would have missed it.
    EXPECT_EQ(log, (std::vector<std::string>{"update a", "render a", "render c", "update a", "update c", "update c"}));
    EXPECT_EQ(manager->getUpdateList(), (std::vector<IMiddleware*>{&a, &c}));
}

TEST_F(MiddlewareManagerTest, TheManagerDestroyedInsideItsPhaseGoesWhenThePhaseEnds) {
    Recorder a("a", &log), b("b", &log);
    MiddlewareManager* replacement = nullptr;
    a.onUpdate = [&] {
        MiddlewareManager::destroyInstance();
        // Asking for the instance right after destroying it yields a new manager, although the old
        // one is still in the middle of its update.
        replacement = MiddlewareManager::getInstance();
    };
    manager->addMiddleware(&a);
    manager->addMiddleware(&b);
    // The old manager finishes its phase, so b is still updated. After this call the pointer must
    // not be used again, which is why the checks below rely on the log and the replacement alone.
    manager->update(0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{"update a", "update b"}));
    ASSERT_NE(replacement, nullptr);
    EXPECT_EQ(MiddlewareManager::getInstance(), replacement);
    EXPECT_TRUE(replacement->getUpdateList().empty());
}

TEST(MiddlewareModuleID, IdsDoNotRepeatPastTheFirst256) {
    std::set<uint32_t> seen;
    // The second member of insert's result is false for a value already in the set, so each
    // repeated id fails. A counter of 8 bits would repeat within these 1000 draws.
    for (int i = 0; i < 1000; ++i) EXPECT_TRUE(seen.insert(MiddlewareManager::generateModuleID()).second);
    EXPECT_EQ(seen.count(0), 0u);
}

TEST(MiddlewareTexture, TexParametersGoToTheCallbackWithTheScriptIndex) {
    Texture2D texture;
    texture.setTexParameters({9728, 9729, 33071, 10497});  // without a callback: nothing
    std::vector<uint32_t> got;
    texture.setRealTextureIndex(4);
    // The script index arrives in front of the four parameters. Those are all different numbers,
    // so a swapped pair would show.
    texture.setTexParamCallback([&got](int32_t index, uint32_t minF, uint32_t magF, uint32_t s, uint32_t t) {
        got = {static_cast<uint32_t>(index), minF, magF, s, t};
    });
    texture.setTexParameters({9728, 9729, 33071, 10497});
    EXPECT_EQ(got, (std::vector<uint32_t>{4, 9728, 9729, 33071, 10497}));
}

TEST(MiddlewareSpriteFrame, FrameHoldsItsTextureAndLeavesTheAnchorUnset) {
    // The test never releases the frame by hand and leaves that to this pool, which is declared
    // first and so outlives the other locals.
    AutoreleasePool pool("frames");
    auto* texture = new Texture2D();
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(1, 2, 3, 4), true, Vec2(5, 6), Size(7, 8));
    // One reference comes from new and one is held by the frame.
    EXPECT_EQ(texture->referenceCount(), 2);
    EXPECT_FALSE(frame->hasAnchorPoint());
    EXPECT_TRUE(frame->isRotated());
    EXPECT_EQ(frame->getRect().width, 3);
    // Gives back only the reference from new; the one the frame took is the frame's to drop.
    texture->release();
}

}  // namespace
}  // namespace middleware
}  // namespace kite
