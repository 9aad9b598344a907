/*
 * Exercises callStaticMethod of the script class JavaScriptObjCBridge against a native class that
 * the fixture registers by name. A call travels as script text through the bridge, which looks up
 * class and selector, converts the arguments, runs one of the plain functions below and converts
 * the result back. Those functions note what they were given in one shared record, which the tests
 * read afterwards. Two parameterized suites cover the result types and the failure codes, and the
 * remaining cases check argument conversion and recovery after an error.
 */
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "tests/bindings/jsb/manual/PlatformModuleFixture.h"
#include "host/runtime/ClassRegistry.h"
#include "host/runtime/DictionaryObject.h"

namespace {

using kite::host::RuntimeValue;

const char* const kClass = "KiteBridgeTestClass";

// What the test class's methods were last given.
struct Received {
    // Only functions that record something raise this. add, flag and fail leave it alone, so it
    // stays 0 for the throwing case even though fail was entered.
    int calls = 0;
    int32_t count = 0;
    std::string text;
    RuntimeValue object;
};
// Lives outside the fixture because the registered methods are plain functions with no test object
// to write to.
Received received;

int32_t add(int32_t a, int32_t b) { return a + b; }
std::string repeat(int32_t count, std::string text) {
    ++received.calls;
    received.count = count;
    received.text = text;
    return std::to_string(count) + " " + text;
}
bool flag(bool value) { return !value; }
void takeObject(RuntimeValue object) {
    ++received.calls;
    received.object = object;
}
void takeInt(int32_t value) {
    ++received.calls;
    received.count = value;
}
void nothing() { ++received.calls; }
// The text has to reappear in the bridge's error output, which the methodThrows case looks for.
void fail() { throw std::runtime_error("out of coins"); }

// Registered for this suite only: the bridge reaches nothing that is not registered.
class ReflectionBridgeTest : public PlatformModuleFixture {
protected:
    void SetUp() override {
        // The record outlives each test, so counts and values left by the previous one must be
        // cleared first.
        received = Received();
        kite::host::RuntimeClass& cls = kite::host::ClassRegistry::getInstance().registerClass(kClass);
        // A selector has one colon for each argument, as in Objective-C: "add:to:" takes two and
        // "nothing" takes none. No signature is given here, so the types follow from the function
        // pointer.
        cls.addClassMethod("add:to:", &add)
            .addClassMethod("repeat:text:", &repeat)
            .addClassMethod("flag:", &flag)
            .addClassMethod("takeObject:", &takeObject)
            .addClassMethod("takeInt:", &takeInt)
            .addClassMethod("nothing", &nothing)
            .addClassMethod("fail", &fail);
        // Registered with a hand-written signature to get a struct result type. The body counts
        // the call before it returns an empty value, which lets the structResult case show that
        // the method ran and that only its result was turned down.
        cls.addClassMethod("point", kite::host::RuntimeMethod(kite::host::MethodSignature("{CGPoint=dd}", {}, 16),
                                                              [](const kite::host::RuntimeMethod::Parameters&) {
                                                                  ++received.calls;
                                                                  return RuntimeValue();
                                                              }));
        addResults(cls);
        PlatformModuleFixture::SetUp();
        // A script global, so the calls of one test share this bridge object.
        ASSERT_TRUE(run("var bridge = new JavaScriptObjCBridge();"));
    }

    void TearDown() override {
        // The reverse of SetUp: the fixture is taken down first, so the class stays registered for
        // as long as the script side is up.
        PlatformModuleFixture::TearDown();
        kite::host::ClassRegistry::getInstance().unregisterClass(kClass);
    }

    static void addResults(kite::host::RuntimeClass& cls) {
        // The unary plus turns each lambda into a function pointer, the form that add and the
        // others are registered in. The unsigned values are too large for the signed type of the
        // same width: 250 read as int8 would be -6, 60000 as int16 would be -5536, and 4000000000
        // as int32 would be -294967296. The uint64 value is 2^53, up to which a double holds every
        // integer exactly.
        cls.addClassMethod("int8", +[]() -> int8_t { return -5; })
            .addClassMethod("uint8", +[]() -> uint8_t { return 250; })
            .addClassMethod("int16", +[]() -> int16_t { return -300; })
            .addClassMethod("uint16", +[]() -> uint16_t { return 60000; })
            .addClassMethod("int32", +[]() -> int32_t { return -70000; })
            .addClassMethod("uint32", +[]() -> uint32_t { return 4000000000u; })
            .addClassMethod("int64", +[]() -> int64_t { return -5000000000LL; })
            .addClassMethod("uint64", +[]() -> uint64_t { return 9007199254740992ULL; })
            .addClassMethod("float", +[]() -> float { return 1.5f; })
            .addClassMethod("double", +[]() -> double { return 0.25; })
            .addClassMethod("bool", +[]() -> bool { return true; })
            .addClassMethod("nil", +[]() -> RuntimeValue { return RuntimeValue(); })
            .addClassMethod("boxedBool", +[]() -> RuntimeValue { return kite::host::RuntimeNumber{1, 'B'}; })
            .addClassMethod("boxedInt", +[]() -> RuntimeValue { return kite::host::RuntimeNumber{7, 'i'}; })
            .addClassMethod("boxedOther", +[]() -> RuntimeValue { return kite::host::RuntimeNumber{1, '*'}; })
            .addClassMethod("text", +[]() -> std::string { return "hello"; })
            .addClassMethod("dictionary",
                            +[]() -> RuntimeValue { return kite::host::RuntimeObjectPtr(
                                                        std::make_shared<kite::host::DictionaryObject>()); })
            .addClassMethod("object", +[]() -> RuntimeValue {
                return kite::host::RuntimeObjectPtr(std::make_shared<kite::host::RuntimeObject>("KiteThing"));
            });
    }

    // Pastes the arguments into the script unchanged, so a selector or string needs its own quotes
    // inside the C++ literal. The result is compared as text, so the number 5 and the string '5'
    // look alike here.
    static std::string call(const std::string& arguments) {
        return eval("bridge.callStaticMethod('" + std::string(kClass) + "', " + arguments + ")");
    }
};

TEST_F(ReflectionBridgeTest, CallsAClassMethodWithConvertedArguments) {
    EXPECT_EQ(call("'add:to:', 2, 3"), "5");
    EXPECT_EQ(call("'repeat:text:', 3, 'x'"), "3 x");
    EXPECT_EQ(received.count, 3);
    EXPECT_EQ(received.text, "x");
    EXPECT_EQ(call("'flag:', false"), "true");
}

TEST_F(ReflectionBridgeTest, AVoidMethodGivesUndefinedWithSuccess) {
    // A failed call gives undefined as well, so the empty error output is what proves success.
    EXPECT_EQ(stderrOf("var r = bridge.callStaticMethod('KiteBridgeTestClass', 'nothing');"), "");
    EXPECT_EQ(eval("r"), "undefined");
    EXPECT_EQ(received.calls, 1);
}

TEST_F(ReflectionBridgeTest, ANumberForAnObjectParameterArrivesAsABoxedNumber) {
    call("'takeObject:', 4");
    ASSERT_NE(received.object.getNumber(), nullptr);
    EXPECT_DOUBLE_EQ(received.object.getNumber()->value, 4);
    call("'takeObject:', 'four'");
    EXPECT_TRUE(received.object.isString());
    EXPECT_EQ(received.object.toString(), "four");
}

TEST_F(ReflectionBridgeTest, UndefinedAndNullLeaveTheArgumentZero) {
    // Undefined still fills its place in the argument list: the call is computed as 0 + 4, not
    // refused for having too few arguments.
    EXPECT_EQ(call("'add:to:', undefined, 4"), "4");
    call("'takeObject:', null");
    EXPECT_TRUE(received.object.isNil());
    // One call from takeObject alone, since add doesn't count; null was passed on as nil and
    // didn't stop the call.
    EXPECT_EQ(received.calls, 1);
}

// The selector must name a method from addResults. It also becomes the test's name, so it can't
// contain colons.
struct ResultCase {
    const char* selector;
    const char* expected;
};

class ReflectionBridgeResultTest : public ReflectionBridgeTest, public testing::WithParamInterface<ResultCase> {};

TEST_P(ReflectionBridgeResultTest, ResultsConvertByTheirTypeCode) {
    EXPECT_EQ(call(std::string("'") + GetParam().selector + "'"), GetParam().expected);
}

// Boxed numbers follow the code stored with them: 1 with 'B' is true, 7 with 'i' is 7, and 1 with
// '*' gives undefined although it holds a value. A dictionary gives undefined too, unlike other
// objects, which the next test covers.
INSTANTIATE_TEST_SUITE_P(
    Codes, ReflectionBridgeResultTest,
    testing::Values(ResultCase{"int8", "-5"}, ResultCase{"uint8", "250"}, ResultCase{"int16", "-300"},
                    ResultCase{"uint16", "60000"}, ResultCase{"int32", "-70000"}, ResultCase{"uint32", "4000000000"},
                    ResultCase{"int64", "-5000000000"}, ResultCase{"uint64", "9007199254740992"},
                    ResultCase{"float", "1.5"}, ResultCase{"double", "0.25"}, ResultCase{"bool", "true"},
                    ResultCase{"nil", "undefined"}, ResultCase{"boxedBool", "true"}, ResultCase{"boxedInt", "7"},
                    ResultCase{"boxedOther", "undefined"}, ResultCase{"text", "hello"},
                    ResultCase{"dictionary", "undefined"}),
    [](const testing::TestParamInfo<ResultCase>& info) { return std::string(info.param.selector); });

TEST_F(ReflectionBridgeTest, AnyOtherObjectResultIsItsDescription) {
    // rfind from position 0 matches only at the start of the text. The rest is an address that
    // differs from run to run, so it isn't compared.
    EXPECT_EQ(call("'object'").rfind("<KiteThing: 0x", 0), 0u);
}

struct FailureCase {
    const char* name;
    // The whole argument list including the class name, which call() would fill in, because the
    // class itself can be the wrong part.
    std::string arguments;
    int resultCode;
    // Also in the output, when not empty.
    std::string log;
    // Whether the method ran before the call failed.
    bool invoked;
};

class ReflectionBridgeFailureTest : public ReflectionBridgeTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(ReflectionBridgeFailureTest, FailsWithItsResultCodeAndReturnsUndefined) {
    const FailureCase& c = GetParam();
    // The result goes into a script variable so that it can be read once the output has been
    // captured.
    const std::string output = stderrOf("var r = bridge.callStaticMethod(" + c.arguments + ");");
    EXPECT_EQ(eval("r"), "undefined");
    // The newline ends the number, so an expected -1 isn't satisfied by a longer code such as -12.
    EXPECT_NE(output.find("failed, result code: " + std::to_string(c.resultCode) + "\n"), std::string::npos) << output;
    EXPECT_NE(output.find("Failed to invoke JavaScriptObjCBridge_callStaticMethod"), std::string::npos) << output;
    // An empty log is found at position 0, so cases without one pass this check.
    EXPECT_NE(output.find(c.log), std::string::npos) << output;
    EXPECT_EQ(received.calls, c.invoked ? 1 : 0);
}

// The codes tell the stages apart: -5 for an unknown class, -3 for an unknown selector, -2 for a
// wrong argument count, -1 for a type that can't be converted, and -4 for an exception. Arguments
// aren't coerced as script would do it: '5' and true are refused for an int, and 1 is refused for
// a bool.
INSTANTIATE_TEST_SUITE_P(
    Codes, ReflectionBridgeFailureTest,
    testing::Values(
        FailureCase{"classNotFound", "'NoSuchClass', 'nothing'", -5, "call (NoSuchClass.nothing) failed", false},
        FailureCase{"methodNotFound", "'KiteBridgeTestClass', 'nope:'", -3,
                    "KiteBridgeTestClass.nope: method isn't found!", false},
        FailureCase{"emptySelector", "'KiteBridgeTestClass', ''", -3, "", false},
        FailureCase{"tooFewArguments", "'KiteBridgeTestClass', 'repeat:text:', 3", -2, "", false},
        FailureCase{"tooManyArguments", "'KiteBridgeTestClass', 'nothing', 1", -2, "", false},
        FailureCase{"numberForBool", "'KiteBridgeTestClass', 'flag:', 1", -1, "Unsupported argument type: B", false},
        FailureCase{"textForNumber", "'KiteBridgeTestClass', 'takeInt:', '5'", -1, "Unsupported argument type: i",
                    false},
        FailureCase{"booleanForNumber", "'KiteBridgeTestClass', 'takeInt:', true", -1,
                    "Unsupported argument type: i", false},
        FailureCase{"objectArgument", "'KiteBridgeTestClass', 'takeInt:', {}", -1,
                    "Unsupported argument type, se::Value::Type: 5", false},
        FailureCase{"structResult", "'KiteBridgeTestClass', 'point'", -1, "not support return type = {CGPoint=dd}",
                    true},
        FailureCase{"methodThrows", "'KiteBridgeTestClass', 'fail'", -4,
                    "KiteBridgeTestClass.fail raised an exception: out of coins", false}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// Class and selector are both required, so a lone class name is refused with a message about the
// count.
TEST_F(ReflectionBridgeTest, FewerThanTwoArgumentsAreReported) {
    const std::string output = stderrOf("var r = bridge.callStaticMethod('KiteBridgeTestClass');");
    EXPECT_NE(output.find("wrong number of arguments: 1, was expecting >=2"), std::string::npos) << output;
    EXPECT_NE(output.find("Failed to invoke JavaScriptObjCBridge_callStaticMethod"), std::string::npos) << output;
    EXPECT_EQ(eval("r"), "undefined");
}

TEST_F(ReflectionBridgeTest, AFailedCallLeavesTheBridgeUsable) {
    // stderrOf is used only to keep the expected error out of the test log; its text isn't needed
    // here.
    stderrOf("bridge.callStaticMethod('KiteBridgeTestClass', 'fail');");
    EXPECT_EQ(call("'add:to:', 1, 1"), "2");
}

}  // namespace
