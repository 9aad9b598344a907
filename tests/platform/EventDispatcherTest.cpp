/*
 * Tests how events reach native listeners and script callbacks. CustomEventTest works without a
 * script engine and records calls in a vector. ScriptEventTest starts an engine for each test,
 * whose script appends to a calls array that is read back as one string. In both, the recorded
 * order is what the tests compare. The dispatcher's state is static, so the fixtures undo what
 * they add.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/EventDispatcher.h"
#include "scripting/jswrapper/SeApi.h"

namespace kite {
namespace {

class CustomEventTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The listeners capture this fixture, so any left behind would call into a destroyed
        // object in a later test. Some ids were already removed by the test itself; removing an
        // unknown id changes nothing.
        for (const auto& entry : added) EventDispatcher::removeCustomEventListener(entry.first, entry.second);
    }
    // Records calls as label and event name, for example "first:event_on_pause", and remembers the
    // id for TearDown.
    uint32_t listen(const std::string& name, const std::string& label) {
        const uint32_t id = EventDispatcher::addCustomEventListener(
            name, [this, label](const CustomEvent& event) { calls.push_back(label + ":" + event.name); });
        added.emplace_back(name, id);
        return id;
    }

    std::vector<std::string> calls;
    std::vector<std::pair<std::string, uint32_t>> added;
};

TEST_F(CustomEventTest, ListenersRunInTheOrderAdded) {
    const uint32_t first = listen("event_on_pause", "first");
    listen("event_on_pause", "second");
    listen("event_on_resume", "other");
    EventDispatcher::dispatchCustomEvent(CustomEvent("event_on_pause"));
    EXPECT_EQ(calls, (std::vector<std::string>{"first:event_on_pause", "second:event_on_pause"}));
    calls.clear();
    EventDispatcher::removeCustomEventListener("event_on_pause", first);
    EventDispatcher::dispatchCustomEvent(CustomEvent("event_on_pause"));
    EXPECT_EQ(calls, (std::vector<std::string>{"second:event_on_pause"}));
}

// One counter serves all the names: the second listener on "a" comes two after the first because
// "b" took the id between them. The first id is not fixed, since earlier tests in the same process
// may have used some.
TEST_F(CustomEventTest, IdsGrowByOneAcrossAllNames) {
    const uint32_t a = listen("a", "a");
    const uint32_t b = listen("b", "b");
    const uint32_t c = listen("a", "c");
    EXPECT_GE(a, 1u);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, b + 1);
}

TEST_F(CustomEventTest, RemovingTheLastListenerErasesTheName) {
    const uint32_t only = listen("lonely", "only");
    EXPECT_EQ(EventDispatcher::getCustomEventListenerCount("lonely"), 1u);
    // An unknown id, a name that does not match and the id 0 must each leave the listener in
    // place.
    EventDispatcher::removeCustomEventListener("lonely", only + 1000);
    EventDispatcher::removeCustomEventListener("", only);
    EventDispatcher::removeCustomEventListener("lonely", 0);
    EXPECT_EQ(EventDispatcher::getCustomEventListenerCount("lonely"), 1u);
    EventDispatcher::removeCustomEventListener("lonely", only);
    EXPECT_EQ(EventDispatcher::getCustomEventListenerCount("lonely"), 0u);
    EventDispatcher::dispatchCustomEvent(CustomEvent("lonely"));
    EXPECT_TRUE(calls.empty());
}

TEST_F(CustomEventTest, AListenerMayRemoveItselfWhileCalled) {
    uint32_t self = 0;
    // The listener captures self by reference, because its id is known only after this call
    // returns. It removes itself during the first dispatch, which must not make the dispatcher
    // skip the listener after it. It is not in added, as it is gone by TearDown.
    self = EventDispatcher::addCustomEventListener("once", [&](const CustomEvent&) {
        calls.push_back("once");
        EventDispatcher::removeCustomEventListener("once", self);
    });
    listen("once", "after");
    EventDispatcher::dispatchCustomEvent(CustomEvent("once"));
    EventDispatcher::dispatchCustomEvent(CustomEvent("once"));
    EXPECT_EQ(calls, (std::vector<std::string>{"once", "after:once", "after:once"}));
}

TEST_F(CustomEventTest, PauseReachesNativeListenersWithoutAScriptEngine) {
    // The test proves nothing if an engine is running, so it stops here in that case.
    ASSERT_FALSE(se::ScriptEngine::getInstance()->isValid());
    listen(EventDispatcher::EVENT_ON_PAUSE, "audio");
    listen(EventDispatcher::EVENT_ON_RESUME, "audio");
    EventDispatcher::dispatchOnPauseEvent();
    EventDispatcher::dispatchOnResumeEvent();
    EXPECT_EQ(calls, (std::vector<std::string>{"audio:event_on_pause", "audio:event_on_resume"}));
}

// The script side: a started engine whose script records what reaches it.
class ScriptEventTest : public ::testing::Test {
protected:
    void SetUp() override {
        se::ScriptEngine* engine = se::ScriptEngine::getInstance();
        EventDispatcher::init();
        engine->addRegisterCallback([](se::Object*) { return true; });
        ASSERT_TRUE(engine->start());
        // The callbacks are uneven on purpose for the tests below: onTouchEnd is a number, and
        // there is none for moves or orientation changes.
        run("var calls = []; var jsb = this.jsb = {};"
            "jsb.onTouchStart = function (t) {"
            "  var parts = []; for (var i = 0; i < t.length; i++) parts.push(t[i].identifier + '@' + t[i].pageX + ',' + t[i].clientY);"
            "  calls.push('start ' + t.length + ' ' + parts.join(' ')); };"
            "jsb.onTouchEnd = 7;"
            "jsb.onResize = function (e) { calls.push('resize ' + e.width + 'x' + e.height); };"
            "jsb.onPause = function () { calls.push('pause'); };");
    }
    void TearDown() override { se::ScriptEngine::getInstance()->cleanup(); }

    void run(const std::string& script) {
        // A failed ASSERT leaves just this helper and not the calling test, which goes on with the
        // failure recorded.
        ASSERT_TRUE(se::ScriptEngine::getInstance()->evalString(script.c_str(), -1, nullptr, nullptr));
    }
    std::string calls() {
        se::Value result;
        se::ScriptEngine::getInstance()->evalString("calls.join('|')", -1, &result, nullptr);
        // The marker makes a failed read show up in the comparison as a clear mismatch.
        return result.isString() ? result.toString() : std::string("<not a string>");
    }
    static TouchEvent touches(uint8_t type, int count) {
        TouchEvent event;
        event.type = type;
        for (int i = 0; i < count; ++i) event.touches.push_back(TouchInfo{i * 10.0f + 0.5f, i * 20.0f, i});
        return event;
    }
};

// After five touches, an event with three must show a length of 3, with no leftovers from fingers
// 3 and 4.
TEST_F(ScriptEventTest, TouchObjectsAreReusedAndTheArrayShrinks) {
    EventDispatcher::dispatchTouchEvent(touches(TouchEvent::BEGAN, 5));
    EventDispatcher::dispatchTouchEvent(touches(TouchEvent::BEGAN, 3));
    EXPECT_EQ(calls(), "start 5 0@0.5,0 1@10.5,20 2@20.5,40 3@30.5,60 4@40.5,80|start 3 0@0.5,0 1@10.5,20 2@20.5,40");
}

// The resize comes last to show that the skipped callbacks do not stop later events from reaching
// script.
TEST_F(ScriptEventTest, CallbacksThatAreNotFunctionsOrMissingAreSkipped) {
    EventDispatcher::dispatchTouchEvent(touches(TouchEvent::ENDED, 1));
    EventDispatcher::dispatchTouchEvent(touches(TouchEvent::MOVED, 1));
    EventDispatcher::dispatchOrientationChangeEvent(1);
    EventDispatcher::dispatchResizeEvent(750, 1334);
    EXPECT_EQ(calls(), "resize 750x1334");
}

// The native listener writes into the script's own array, so both sides land in one list and their
// order can be compared.
TEST_F(ScriptEventTest, PauseReachesNativeListenersBeforeScript) {
    const uint32_t id = EventDispatcher::addCustomEventListener(
        EventDispatcher::EVENT_ON_PAUSE, [this](const CustomEvent&) { run("calls.push('native')"); });
    EventDispatcher::dispatchOnPauseEvent();
    EventDispatcher::removeCustomEventListener(EventDispatcher::EVENT_ON_PAUSE, id);
    EXPECT_EQ(calls(), "native|pause");
}

// The first tick finds no gameTick and is lost without harm. The dt passed is 0 each time, so the
// difference of at least 5 between the recorded values must come from a clock, in milliseconds.
TEST_F(ScriptEventTest, TheTickFindsGameTickOnceItIsDefinedAndPassesMilliseconds) {
    EventDispatcher::dispatchTickEvent(0.0f);
    run("var ticks = []; function gameTick(ms) { ticks.push(ms); calls.push('tick'); }");
    EventDispatcher::dispatchTickEvent(0.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EventDispatcher::dispatchTickEvent(0.0f);
    EXPECT_EQ(calls(), "tick|tick");
    se::Value increasing;
    se::ScriptEngine::getInstance()->evalString("ticks[0] >= 0 && ticks[1] - ticks[0] >= 5", -1, &increasing, nullptr);
    EXPECT_TRUE(increasing.isBoolean() && increasing.toBoolean());
}

// The function is looked up once and kept, so the second tick still calls the old one after the
// redefinition. Destroying drops it, and the next tick finds the new one. The second destroy shows
// that repeating it does no harm.
TEST_F(ScriptEventTest, DestroyForgetsGameTickSoARedefinitionIsFound) {
    run("function gameTick() { calls.push('old'); }");
    EventDispatcher::dispatchTickEvent(0.0f);
    run("gameTick = function () { calls.push('new'); }");
    EventDispatcher::dispatchTickEvent(0.0f);
    EventDispatcher::destroy();
    EventDispatcher::destroy();
    EventDispatcher::dispatchTickEvent(0.0f);
    EXPECT_EQ(calls(), "old|old|new");
}

}  // namespace
}  // namespace kite
