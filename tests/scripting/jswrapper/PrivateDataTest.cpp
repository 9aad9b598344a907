/*
 * Checks the memory and the native pointers that script objects carry. The first part creates
 * typed arrays and array buffers and looks at the same bytes from script and from native code,
 * including a block that the buffer takes over and later frees through a callback. The second part
 * binds native pointers to plain objects and to class instances, then clears, rebinds or collects
 * them and counts the finalizer calls. Binding moves the creation reference to the pointer map and
 * clearing gives it back, which decides whether a test calls decRef itself. The last tests cover
 * property access, calls, arrays and JSON.
 */
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "EngineFixture.h"

// The source path the failure lines name.
constexpr const char* kMessageSource = "tests/PrivateDataTest.cpp";

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using TypedArrayType = se::Object::TypedArrayType;

// Written by countFinalize and reset in SetUp, so each test counts from 0.
int carrierFinalizeCalls = 0;
void* lastFinalized = nullptr;

// Records the pointer as well as the call, so a test can tell which of two bindings was finalized.
void countFinalize(void* nativeObj) {
    ++carrierFinalizeCalls;
    lastFinalized = nativeObj;
}

// privateOf(o): the native pointer bound to o, as a number (0 when none).
bool js_test_privateOf(se::State& s) {
    // A missing argument, or an object without a pointer, gives 0.
    se::Object* object = s.args().empty() ? nullptr : s.args()[0].toObject();
    s.rval().setUlong(object != nullptr ? reinterpret_cast<uintptr_t>(object->getPrivateData()) : 0);
    return true;
}
SE_BIND_FUNC(js_test_privateOf)

class SharedMemoryTest : public EngineFixture {
protected:
    void registerModule(se::Object* global) override { global->defineFunction("privateOf", _SE(js_test_privateOf)); }
    void SetUp() override {
        carrierFinalizeCalls = 0;
        lastFinalized = nullptr;
        EngineFixture::SetUp();
    }
    void collect() {
        ::testing::internal::CaptureStdout();
        se::ScriptEngine::getInstance()->garbageCollect();
        ::testing::internal::GetCapturedStdout();
    }
};

struct TypedArrayCase {
    TypedArrayType type;
    // The size asked for in bytes; length below is the number of whole elements expected from it.
    size_t byteLength;
    const char* constructorName;
    double length;
};

class TypedArrayCreationTest : public SharedMemoryTest, public ::testing::WithParamInterface<TypedArrayCase> {};

TEST_P(TypedArrayCreationTest, MakesAViewOfWholeElementsOverAZeroedBuffer) {
    // A null source asks for zeroed memory, which the sum of the elements confirms further down.
    se::Object* array = se::Object::createTypedArray(GetParam().type, nullptr, GetParam().byteLength);
    ASSERT_NE(array, nullptr);
    // Makes the array reachable under a global name, so that scripts can inspect it.
    global()->setProperty("made", se::Value(array));
    se::Value name;
    ASSERT_TRUE(run("made.constructor.name", &name));
    EXPECT_EQ(name.toString(), GetParam().constructorName);
    EXPECT_EQ(number("made.length"), GetParam().length);
    EXPECT_EQ(number("made.buffer.byteLength"), static_cast<double>(GetParam().byteLength));
    EXPECT_EQ(number("Array.prototype.reduce.call(made, (a, b) => a + b, 0)"), 0.0);
    EXPECT_TRUE(array->isTypedArray());
    array->decRef();
}

// The FLOAT32 case is the uneven one: 10 bytes hold two elements of 4 bytes, so the length is 2
// while the buffer keeps its 10 bytes.
INSTANTIATE_TEST_SUITE_P(Types, TypedArrayCreationTest,
                         ::testing::Values(TypedArrayCase{TypedArrayType::INT8, 3, "Int8Array", 3},
                                           TypedArrayCase{TypedArrayType::INT16, 4, "Int16Array", 2},
                                           TypedArrayCase{TypedArrayType::INT32, 8, "Int32Array", 2},
                                           TypedArrayCase{TypedArrayType::UINT8, 5, "Uint8Array", 5},
                                           TypedArrayCase{TypedArrayType::UINT16, 6, "Uint16Array", 3},
                                           TypedArrayCase{TypedArrayType::UINT32, 4, "Uint32Array", 1},
                                           TypedArrayCase{TypedArrayType::FLOAT32, 10, "Float32Array", 2},
                                           TypedArrayCase{TypedArrayType::FLOAT64, 16, "Float64Array", 2}));

TEST_F(SharedMemoryTest, RefusedTypedArrayKindsSayWhy) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(se::Object::createTypedArray(TypedArrayType::NONE, nullptr, 4), nullptr);
    EXPECT_EQ(se::Object::createTypedArray(TypedArrayType::UINT8_CLAMPED, nullptr, 4), nullptr);
    // The two messages end without a line break, so the captured text runs them together.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Don't pass se::Object::TypedArrayType::NONE to createTypedArray API!"
              "Doesn't support to create Uint8ClampedArray with Object::createTypedArray API!");
}

TEST_F(SharedMemoryTest, TypedArrayMemoryIsSharedBothWays) {
    const float initial[3] = {1.5f, 2.5f, 3.5f};
    se::Object* array = se::Object::createTypedArray(TypedArrayType::FLOAT32, initial, sizeof(initial));
    global()->setProperty("shared", se::Value(array));
    // The three values are exact in binary, so the sum 7.5 can be compared without a tolerance.
    EXPECT_EQ(number("shared[0] + shared[1] + shared[2]"), 7.5);
    run("shared[1] = 10;");
    uint8_t* data = nullptr;
    size_t byteLength = 0;
    ASSERT_TRUE(array->getTypedArrayData(&data, &byteLength));
    ASSERT_EQ(byteLength, sizeof(initial));
    float values[3];
    // Copied out instead of read through a float pointer, which avoids assumptions about the
    // alignment and type of the raw bytes.
    memcpy(values, data, sizeof(values));
    EXPECT_EQ(values[1], 10.0f);
    values[2] = -1.0f;
    // Writes back through the pointer, so script must now see the -1 without any further call.
    memcpy(data, values, sizeof(values));
    EXPECT_EQ(number("shared[2]"), -1.0);
    array->decRef();
}

TEST_F(SharedMemoryTest, ViewWithAnOffsetStartsAtItsFirstElement) {
    se::Value out;
    // The view starts at byte 2 and is 3 long, so it covers the values 2, 3 and 4. The data
    // pointer must include the offset; without it data[0] would be 0.
    ASSERT_TRUE(run("var bytes = new Uint8Array([0, 1, 2, 3, 4, 5, 6, 7]); new Uint8Array(bytes.buffer, 2, 3)", &out));
    uint8_t* data = nullptr;
    size_t byteLength = 0;
    ASSERT_TRUE(out.toObject()->getTypedArrayData(&data, &byteLength));
    ASSERT_EQ(byteLength, 3u);
    EXPECT_EQ(data[0], 2);
    EXPECT_EQ(data[2], 4);
}

TEST_F(SharedMemoryTest, ArrayBufferIsACopyOfTheDataOrZeros) {
    const uint8_t bytes[4] = {9, 8, 7, 6};
    se::Object* copied = se::Object::createArrayBufferObject(bytes, sizeof(bytes));
    se::Object* zeroed = se::Object::createArrayBufferObject(nullptr, 3);
    global()->setProperty("copied", se::Value(copied));
    global()->setProperty("zeroed", se::Value(zeroed));
    EXPECT_EQ(number("new Uint8Array(copied)[3]"), 6.0);
    EXPECT_EQ(number("new Uint8Array(zeroed).reduce((a, b) => a + b, 0)"), 0.0);
    // Changes the buffer from script, so the checks below can tell the buffer's bytes from the
    // caller's.
    run("new Uint8Array(copied)[0] = 1;");
    uint8_t* data = nullptr;
    size_t byteLength = 0;
    ASSERT_TRUE(copied->getArrayBufferData(&data, &byteLength));
    EXPECT_EQ(byteLength, 4u);
    EXPECT_EQ(data[0], 1);
    EXPECT_EQ(bytes[0], 9) << "the caller's bytes are not shared";
    EXPECT_TRUE(copied->isArrayBuffer());
    EXPECT_EQ(copied->toString(), "[object ArrayBuffer]");
    copied->decRef();
    zeroed->decRef();
}

// Atomic, because the free callback may run on one of the engine's own threads.
std::atomic<int> ownedBlocksFreed{0};

void freeOwnedBlock(void* data, size_t byteLength, void* context) {
    // The context points to the length the block was created with, so this check covers both
    // values handed to the callback.
    EXPECT_EQ(byteLength, *static_cast<size_t*>(context));
    std::free(data);
    ownedBlocksFreed.fetch_add(1);
}

TEST_F(SharedMemoryTest, OwnedArrayBufferSharesTheBlockAndFreesItOnceCollected) {
    ownedBlocksFreed = 0;
    // Static, because the callback reads it through the context pointer and may do so after the
    // test body has ended.
    static size_t blockLength = 4096;
    auto* block = static_cast<uint8_t*>(std::malloc(blockLength));
    // Only the low 8 bits are kept: for i = 40, 280 becomes 24. The script compares with (i * 7) &
    // 255 for the same reason.
    for (size_t i = 0; i < blockLength; ++i) block[i] = static_cast<uint8_t>(i * 7);
    se::Object* owned = se::Object::createArrayBufferObjectOwning(block, blockLength, &freeOwnedBlock, &blockLength);
    ASSERT_NE(owned, nullptr);
    uint8_t* data = nullptr;
    size_t byteLength = 0;
    ASSERT_TRUE(owned->getArrayBufferData(&data, &byteLength));
    EXPECT_EQ(data, block) << "no copy was made";
    EXPECT_EQ(byteLength, blockLength);
    global()->setProperty("owned", se::Value(owned));
    // From here on the global property alone keeps the buffer, since the native side has let go.
    owned->decRef();
    EXPECT_EQ(number("var v = new Uint8Array(owned); var ok = 1;"
                     "for (var i = 0; i < v.length; ++i) if (v[i] !== ((i * 7) & 255)) ok = 0; ok"),
              1.0);
    collect();
    EXPECT_EQ(ownedBlocksFreed.load(), 0) << "script still holds the buffer";
    // Both names have to go: the view v refers to its buffer and would keep the block alive by
    // itself.
    run("owned = null; v = null;");
    // The engine may free released blocks on its own threads after a collection.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ownedBlocksFreed.load() == 0 && std::chrono::steady_clock::now() < deadline) collect();
    // Exactly one, since a second call would free the same block twice.
    EXPECT_EQ(ownedBlocksFreed.load(), 1);
}

TEST_F(SharedMemoryTest, OwnedEmptyBlockIsFreedAtOnceAndGivesAnEmptyBuffer) {
    ownedBlocksFreed = 0;
    static size_t noLength = 0;
    // The block is real although its length is 0, so it still has to be freed. That happens before
    // the function returns, and the buffer handed back has no tie to it.
    se::Object* owned = se::Object::createArrayBufferObjectOwning(std::malloc(1), 0, &freeOwnedBlock, &noLength);
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(ownedBlocksFreed.load(), 1);
    global()->setProperty("empty", se::Value(owned));
    EXPECT_EQ(number("empty.byteLength"), 0.0);
    owned->decRef();
}

TEST_F(SharedMemoryTest, HiddenPropertyIsKeptButInvisibleToScript) {
    se::Object* object = se::Object::createPlainObject();
    global()->setProperty("holder", se::Value(object));
    ASSERT_TRUE(object->setHiddenProperty("kept", se::Value(5)));
    se::Value out;
    ASSERT_TRUE(object->getHiddenProperty("kept", &out));
    EXPECT_EQ(out.toNumber(), 5.0);
    // A missing name returns false and also overwrites the 5 left in out with undefined.
    EXPECT_FALSE(object->getHiddenProperty("other", &out));
    EXPECT_TRUE(out.isUndefined());
    // Adds the own names, the own symbols and 1 if plain access finds the value, so 0 means that
    // script cannot see it in any of these ways.
    EXPECT_EQ(number("Object.getOwnPropertyNames(holder).length + Object.getOwnPropertySymbols(holder).length +"
                     "(holder.kept === undefined ? 0 : 1)"),
              0.0);
    object->decRef();
}

TEST_F(SharedMemoryTest, PlainObjectCarriesItsPointerInAHiddenCarrier) {
    int native = 0;
    se::Object* object = se::Object::createPlainObject();
    object->setPrivateData(&native);
    global()->setProperty("plain", se::Value(object));
    // Both sides turn the address into a double, so they stay comparable even where a double
    // cannot hold it exactly.
    EXPECT_EQ(number("privateOf(plain)"), static_cast<double>(reinterpret_cast<uintptr_t>(&native)));
    se::Value keys;
    ASSERT_TRUE(run("Object.getOwnPropertyNames(plain).length + Object.getOwnPropertySymbols(plain).length", &keys));
    EXPECT_EQ(keys.toNumber(), 0.0) << "the carrier is invisible to script";
    run("plain = null;");
    // Removes the map entry too, which is why the size is 0 below.
    object->clearPrivateData();
    EXPECT_EQ(object->getPrivateData(), nullptr);
    EXPECT_EQ(se::NativePtrToSeObjectMap::size(), 0u);
    object->decRef();  // unbound, the creation reference is the caller's again
    collect();
}

TEST_F(SharedMemoryTest, ClearedCarrierRecordIsNeverUsedAgain) {
    int native = 0;
    se::Object* object = se::Object::createPlainObject();
    object->setFinalizeCallback(countFinalize);
    object->setPrivateData(&native);
    // Clearing comes before the object is collected, so the callback set above must not run for
    // the old pointer.
    object->clearPrivateData();
    object->decRef();
    collect();
    // A second collection, in case the record of the cleared pointer were only visited later.
    collect();
    EXPECT_EQ(carrierFinalizeCalls, 0) << "a cleared pointer is not finalized";
}

TEST_F(SharedMemoryTest, ClearedThenReboundObjectFinalizesOnlyTheNewPointer) {
    int first = 0;
    int second = 0;
    se::Object* object = se::Object::createPlainObject();
    object->setFinalizeCallback(countFinalize);
    object->setPrivateData(&first);
    // The creation reference returns to the caller here and moves to the map again with the next
    // binding, so the test needs no decRef.
    object->clearPrivateData();
    object->setPrivateData(&second);  // the map owns the creation reference from here on
    collect();
    // A count of 2 would mean that the cleared first binding was still finalized.
    EXPECT_EQ(carrierFinalizeCalls, 1);
    EXPECT_EQ(lastFinalized, &second);
}

TEST_F(SharedMemoryTest, CollectedCarrierFinalizesItsPlainObject) {
    int native = 0;
    se::Object* object = se::Object::createPlainObject();
    object->setFinalizeCallback(countFinalize);
    object->setPrivateData(&native);  // the map owns the creation reference from here on
    // The object was never given to script, so nothing keeps it and one collection is enough.
    collect();
    EXPECT_EQ(carrierFinalizeCalls, 1);
    EXPECT_EQ(lastFinalized, &native);
    EXPECT_EQ(se::NativePtrToSeObjectMap::size(), 0u);
}

TEST_F(SharedMemoryTest, ClassInstanceForgetsAClearedPointerForGood) {
    int native = 0;
    // The same sequence as for the plain object above, now with an instance of the engine's
    // private data class.
    se::Object* object = se::Object::createObjectWithClass(se::ScriptEngine::getPrivateDataClass());
    object->setFinalizeCallback(countFinalize);
    object->setPrivateData(&native);
    object->clearPrivateData();
    object->decRef();
    collect();
    EXPECT_EQ(carrierFinalizeCalls, 0);
}

// A native object that keeps script objects without rooting them, as caches do.
struct Keeper {
    // Each value holds a reference to its object, which is given back when the keeper is
    // destroyed.
    std::vector<se::Value> kept;
};

// Runs as a finalizer, so it releases the kept objects in the middle of a collection.
void deleteKeeper(void* nativeObj) { delete static_cast<Keeper*>(nativeObj); }

TEST_F(SharedMemoryTest, FinalizerMayReleaseObjectsCollectedInTheSameCollection) {
    for (int round = 0; round < 4; ++round) {
        std::vector<se::Object*> owners;
        for (int i = 0; i < 20; ++i) {
            auto* keeper = new Keeper();
            for (int k = 0; k < 5; ++k) {
                se::Object* kept = se::Object::createPlainObject();
                keeper->kept.emplace_back(kept);
                // Leaves the keeper's value as the only native reference. The object is not
                // rooted, so it can be collected in the same pass as its owner.
                kept->decRef();
            }
            se::Object* owner = se::Object::createPlainObject();
            // One round makes 20 owners with 5 kept objects each, so up to 100 objects are
            // released from within finalizers, in an order the engine chooses.
            owner->setFinalizeCallback(deleteKeeper);
            owner->setPrivateData(keeper);
        }
        // Owners and kept objects become garbage together; whichever the engine reports
        // first, no script object may be used after its native side let go of it.
        collect();
        // Only owners were bound to a pointer, so an empty map means that the 20 of this round
        // were finalized.
        EXPECT_EQ(se::NativePtrToSeObjectMap::size(), 0u);
    }
}

class ObjectAccessTest : public SharedMemoryTest {};

TEST_F(ObjectAccessTest, KeysAreOwnEnumerableNamesWithIndicesAsText) {
    se::Value out;
    ASSERT_TRUE(run("var o = {a: 1, 2: 3}; o[Symbol('s')] = 4; Object.defineProperty(o, 'h', {value: 1}); o", &out));
    std::vector<std::string> keys;
    ASSERT_TRUE(out.toObject()->getAllKeys(&keys));
    // Integer keys come first in script's own order, so "2" stands before "a". The symbol is not a
    // name, and h is not enumerable because defineProperty leaves that off by default.
    EXPECT_THAT(keys, ElementsAre("2", "a"));
}

TEST_F(ObjectAccessTest, MissingAndUndefinedPropertiesDiffer) {
    se::Value out;
    ASSERT_TRUE(run("({present: undefined})", &out));
    se::Value property("stale");
    // The return value is the only difference: both reads leave undefined in the result, and the
    // stale text shows that it was overwritten each time.
    EXPECT_FALSE(out.toObject()->getProperty("absent", &property));
    EXPECT_TRUE(property.isUndefined());
    property.setString("stale");
    EXPECT_TRUE(out.toObject()->getProperty("present", &property));
    EXPECT_TRUE(property.isUndefined());
}

TEST_F(ObjectAccessTest, CallWithoutThisObjectUsesAnUndefinedReceiver) {
    se::Value function;
    // Strict mode is needed here, as a sloppy function would see the global object in place of an
    // undefined receiver.
    ASSERT_TRUE(run("(function (a, b) { 'use strict'; return (this === undefined) + ':' + (a + b); })", &function));
    se::Value result;
    ASSERT_TRUE(function.toObject()->call({se::Value(2), se::Value(3)}, nullptr, &result));
    EXPECT_EQ(result.toString(), "true:5");
}

TEST_F(ObjectAccessTest, ArraysAndJsonRoundTrip) {
    se::Object* array = se::Object::createArrayObject(2);
    ASSERT_TRUE(array->setArrayElement(0, se::Value("x")));
    // Index 2 lies past the end of the two-element array, so the length grows to 3. Index 1 stays
    // a hole, which shows as the empty part of "x,,7".
    ASSERT_TRUE(array->setArrayElement(2, se::Value(7)));
    uint32_t length = 0;
    ASSERT_TRUE(array->getArrayLength(&length));
    EXPECT_EQ(length, 3u);
    se::Value element;
    ASSERT_TRUE(array->getArrayElement(2, &element));
    EXPECT_EQ(element.toNumber(), 7.0);
    EXPECT_TRUE(array->isArray());
    EXPECT_EQ(array->toString(), "x,,7");
    array->decRef();

    se::Object* parsed = se::Object::createJSONObject("{\"k\": [1, 2]}");
    ASSERT_NE(parsed, nullptr);
    se::Value k;
    ASSERT_TRUE(parsed->getProperty("k", &k));
    EXPECT_TRUE(k.toObject()->isArray());
    parsed->decRef();
    // Text that cannot be parsed gives a null pointer, so there is nothing to release.
    EXPECT_EQ(se::Object::createJSONObject("{broken"), nullptr);
}

}  // namespace
