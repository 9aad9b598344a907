#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "TestBindings.h"
#include "foundation/AutoreleasePool.h"
#include "foundation/AutoreleasePoolStack.h"

namespace {

using ::testing::ElementsAre;
using testbindings::Node;
using testbindings::Sprite;

std::vector<std::string> order;

class RestartTest : public EngineFixture {
protected:
    void registerModule(se::Object* global) override { testbindings::registerTestClasses(global); }
    void SetUp() override {
        order.clear();
        EngineFixture::SetUp();
    }
    void restart() {
        ::testing::internal::CaptureStdout();
        se::ScriptEngine::getInstance()->cleanup();
        startEngine();
        ::testing::internal::GetCapturedStdout();
    }
};

TEST_F(RestartTest, RepeatedRestartsFinalizeEverythingAndStartFresh) {
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    for (int round = 0; round < 5; ++round) {
        const uint32_t vmId = engine->getVMId();
        run("var kept = []; for (var i = 0; i < 10; ++i) kept.push(new Sprite(i, 1), new Node());"
            "var plain = {}; var typed = new Float32Array(64);");
        auto* unowned = new Node();
        se::Object* bound = se::Object::createPlainObject();
        bound->setPrivateData(unowned);
        EXPECT_EQ(Sprite::alive, 10);
        EXPECT_EQ(Node::alive, 11);
        restart();
        EXPECT_EQ(Sprite::alive, 0) << "round " << round;
        EXPECT_EQ(Node::alive, 1) << "a pointer bound without any finalizer is not released";
        unowned->release();
        EXPECT_EQ(engine->getVMId(), vmId + 1);
        se::Value out;
        ASSERT_TRUE(run("typeof Sprite + ',' + typeof kept", &out));
        EXPECT_EQ(out.toString(), "function,undefined") << "a fresh machine with fresh classes";
    }
}

TEST_F(RestartTest, HooksRunOncePerListInOrder) {
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    engine->addBeforeCleanupHook([] { order.push_back("before cleanup 1"); });
    engine->addBeforeCleanupHook([] { order.push_back("before cleanup 2"); });
    engine->addAfterCleanupHook([] { order.push_back("after cleanup"); });
    engine->addBeforeInitHook([] { order.push_back("before init"); });
    engine->addAfterInitHook([] { order.push_back("after init"); });
    restart();
    EXPECT_THAT(order, ElementsAre("before cleanup 1", "before cleanup 2", "after cleanup", "before init", "after init"));
    order.clear();
    restart();
    EXPECT_TRUE(order.empty()) << "hooks are gone after they ran";
}

TEST_F(RestartTest, CleanupPrintsItsBeginAndEndLines) {
    ::testing::internal::CaptureStdout();
    se::ScriptEngine::getInstance()->cleanup();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_THAT(printed, ::testing::StartsWith("ScriptEngine::cleanup begin ...\n"));
    EXPECT_THAT(printed, ::testing::EndsWith("ScriptEngine::cleanup end ...\n"));
    ::testing::internal::CaptureStdout();
    se::ScriptEngine::getInstance()->cleanup();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "a second cleanup finds nothing to do";
    EXPECT_FALSE(run("1"));
    startEngine();
}

TEST_F(RestartTest, StartNeedsRegisterCallbacksEveryTime) {
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(engine->start()) << "no callbacks were added again";
    // Callbacks are added between a cleanup and the next start (cleanup drops them).
    engine->cleanup();
    engine->addRegisterCallback([](se::Object*) { order.push_back("first"); return false; });
    engine->addRegisterCallback([](se::Object*) { order.push_back("second"); return true; });
    EXPECT_FALSE(engine->start());
    ::testing::internal::GetCapturedStdout();
    EXPECT_THAT(order, ElementsAre("first")) << "start stops at the first failing callback";
}

TEST_F(RestartTest, ObjectsKeptAcrossCleanupFailSoftly) {
    se::Value function;
    ASSERT_TRUE(run("(function () { return 1; })", &function));
    se::Object* kept = function.toObject();
    kept->incRef();
    restart();
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(kept->call(se::EmptyValueArray, nullptr));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Function object is released!\n");
    se::Value property;
    EXPECT_FALSE(kept->getProperty("length", &property));
    kept->decRef();
}

TEST_F(RestartTest, ObjectsFailSoftlyWhileNoMachineExists) {
    se::Value kept;
    ASSERT_TRUE(run("({ a: 1 })", &kept));
    ::testing::internal::CaptureStdout();
    se::ScriptEngine::getInstance()->cleanup();
    se::Value property;
    EXPECT_FALSE(kept.toObject()->getProperty("a", &property));
    EXPECT_FALSE(kept.toObject()->setProperty("a", se::Value(2)));
    EXPECT_FALSE(kept.toObject()->call(se::EmptyValueArray, nullptr));
    EXPECT_EQ(se::Object::createPlainObject(), nullptr);
    EXPECT_EQ(se::Object::getObjectWithPtr(&property), nullptr);
    ::testing::internal::GetCapturedStdout();
    kept.setUndefined();
    startEngine();
}

TEST_F(RestartTest, ReleasedArgumentOrReceiverIsRefused) {
    se::Value stale;
    ASSERT_TRUE(run("({})", &stale));
    restart();
    se::Value function;
    ASSERT_TRUE(run("(function (a) { return a; })", &function));
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(function.toObject()->call({se::Value(1), stale}, nullptr));
    EXPECT_FALSE(function.toObject()->call(se::EmptyValueArray, stale.toObject()));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "call argv[1] is released!\nThis object is released!\n");
}

TEST_F(RestartTest, CleanupTasksRunWhenThePoolIsClearedInOrder) {
    kite::AutoreleasePool* pool = kite::AutoreleasePoolStack::getInstance()->getCurrentPool();
    se::CleanupTask::deferToPoolClear([] { order.push_back("first"); });
    se::CleanupTask::deferToPoolClear(nullptr);
    se::CleanupTask::deferToPoolClear([] { order.push_back("second"); });
    EXPECT_TRUE(order.empty());
    pool->clear();
    EXPECT_THAT(order, ElementsAre("first", "second"));
}

TEST_F(RestartTest, RegistryIsFreshForEveryMachine) {
    EXPECT_EQ(se::ClassRegistry::find(typeid(Sprite).name()), testbindings::spriteClass);
    restart();
    EXPECT_EQ(se::ClassRegistry::find(typeid(Sprite).name()), testbindings::spriteClass);
    ::testing::internal::CaptureStdout();
    se::ScriptEngine::getInstance()->cleanup();
    ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(se::ClassRegistry::exists());
    startEngine();
}

}  // namespace
