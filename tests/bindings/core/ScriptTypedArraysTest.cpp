/*
 * Checks that native typed-array buffers work with the running script engine and that pooled
 * arrays do not outlive the engine they came from.
 */
#include "tests/bindings/core/StartupFixture.h"

#include "middleware/IOTypedArray.h"
#include "middleware/TypedArrayPool.h"
#include "renderer/core/ScriptTypedArrayHooks.h"

namespace {

using ScriptTypedArrays = StartupFixture;
using kite::middleware::IOTypedArray;
using kite::middleware::TypedArrayPool;

constexpr int kFloat32 = int(se::Object::TypedArrayType::FLOAT32);

TEST_F(ScriptTypedArrays, MiddlewareBuffersAreScriptArraysOnceTheEngineHasStarted) {
    IOTypedArray buffer(kFloat32, 64);
    ASSERT_NE(buffer.getTypeArray(), nullptr);
    ASSERT_EQ(buffer.getCapacity(), 64u);
    buffer.writeFloat32(1.5f);
    global()->setProperty("shared", se::Value(buffer.getTypeArray()));
    // 64 bytes at 4 bytes a float make 16 elements, and 1.5 is exact in a float, so the text
    // compares cleanly.
    EXPECT_EQ(eval("shared instanceof Float32Array && shared.length === 16 && shared[0]"), "1.5");
    // Drops the global's reference before the buffer goes out of scope.
    global()->setProperty("shared", se::Value());
}

TEST_F(ScriptTypedArrays, PooledArraysOfAStoppedEngineAreNeverHandedOut) {
    TypedArrayPool* pool = TypedArrayPool::getInstance();
    se::Object* before = pool->pop(kFloat32, 1024);
    ASSERT_NE(before, nullptr);
    pool->push(kFloat32, 1024, before);

    restartEngine();
    se::Object* after = pool->pop(kFloat32, 1024);
    ASSERT_NE(after, nullptr);
    uint8_t* bytes = nullptr;
    size_t length = 0;
    // Reading the new array's storage is the check; comparing pointers would prove little, since
    // an address can be reused.
    ASSERT_TRUE(kite::renderer::getScriptTypedArrayHooks().data(after, &bytes, &length));
    EXPECT_EQ(length, 1024u);
    pool->push(kFloat32, 1024, after);
}

}  // namespace
