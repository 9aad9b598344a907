/*
 * Registers plain C++ functions under selector names in the process-wide class registry and calls
 * them back by name. Signatures are derived from the C++ parameter types, and calls go either
 * through an Invocation filled in by argument index or straight through a found method. The
 * fixture registers TestBridgeClass before a test and unregisters it afterwards, so tests share
 * the singleton without inheriting registrations. The last table checks the RuntimeValue type
 * codes and conversions that such calls rest on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/runtime/ClassRegistry.h"
#include "host/runtime/Invocation.h"

namespace kite {
namespace host {
namespace {

// remember returns nothing, so the text it was given is kept here for the test to compare. SetUp
// clears it, because it outlives a single test.
std::vector<std::string> received;

std::string joinNumberAndText(int32_t number, std::string text) { return std::to_string(number) + "/" + text; }
void remember(std::string text) { received.push_back(text); }
bool negate(bool value) { return !value; }
double half(double value) { return value / 2; }

class ClassRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        received.clear();
        ClassRegistry::getInstance()
            .registerClass("TestBridgeClass")
            .addClassMethod("join:with:", &joinNumberAndText)
            .addClassMethod("remember:", &remember)
            .addClassMethod("negate:", &negate)
            .addClassMethod("half:", &half);
    }
    void TearDown() override { ClassRegistry::getInstance().unregisterClass("TestBridgeClass"); }

    // The lookup result is dereferenced unchecked, so this may be used only between SetUp and
    // TearDown, while the class is registered.
    RuntimeClass& testClass() { return *ClassRegistry::getInstance().findClass("TestBridgeClass"); }
};

TEST_F(ClassRegistryTest, SignaturesComeFromTheCppTypes) {
    struct Case {
        const char* selector;
        const char* returnType;
        std::vector<std::string> parameterTypes;
        size_t returnLength;
    };
    // Text travels as an object, hence "@" and the length of a pointer. A void function has a
    // return length of 0.
    const Case cases[] = {
        {"join:with:", "@", {"i", "@"}, sizeof(void*)},
        {"remember:", "v", {"@"}, 0},
        {"negate:", "B", {"B"}, 1},
        {"half:", "d", {"d"}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        const MethodSignature* signature = testClass().getClassMethodSignature(c.selector);
        ASSERT_NE(signature, nullptr);
        // A signature starts with two hidden arguments, the receiver "@" and the selector ":", so
        // join:with: with its two parameters counts four. This is an ASSERT because the indexed
        // reads below rely on the count.
        ASSERT_EQ(signature->getNumberOfArguments(), 2 + c.parameterTypes.size());
        EXPECT_EQ(signature->getArgumentTypeAtIndex(0), "@");
        EXPECT_EQ(signature->getArgumentTypeAtIndex(1), ":");
        for (size_t i = 0; i < c.parameterTypes.size(); ++i) {
            EXPECT_EQ(signature->getArgumentTypeAtIndex(i + 2), c.parameterTypes[i]);
        }
        EXPECT_EQ(signature->getMethodReturnType(), c.returnType);
        EXPECT_EQ(signature->getMethodReturnLength(), c.returnLength);
    }
}

TEST_F(ClassRegistryTest, InvocationPassesArgumentsByIndex) {
    Invocation invocation(*testClass().getClassMethodSignature("join:with:"));
    invocation.setTarget(&testClass());
    invocation.setSelector("join:with:");
    EXPECT_TRUE(invocation.setArgument(RuntimeValue(int32_t{3}), 2));
    EXPECT_TRUE(invocation.setArgument(RuntimeValue("x"), 3));
    // For this signature only 2 and 3 can be set: 4 is past the end and 0 belongs to the receiver,
    // which setTarget fills. The refused values must leave the earlier ones alone, so the call
    // still gives "3/x".
    EXPECT_FALSE(invocation.setArgument(RuntimeValue("past the end"), 4));
    EXPECT_FALSE(invocation.setArgument(RuntimeValue("receiver"), 0));
    ASSERT_TRUE(invocation.invoke());
    EXPECT_EQ(invocation.getReturnValue().toString(), "3/x");
}

TEST_F(ClassRegistryTest, ArgumentsNeverSetAreZeroOrNil) {
    Invocation invocation(*testClass().getClassMethodSignature("join:with:"));
    invocation.setTarget(&testClass());
    invocation.setSelector("join:with:");
    // Neither index 2 nor 3 was set, so the function receives 0 and an empty text and returns
    // "0/".
    ASSERT_TRUE(invocation.invoke());
    EXPECT_EQ(invocation.getReturnValue().toString(), "0/");
}

TEST_F(ClassRegistryTest, ATextParameterReadsABoxedNumberByItsDescription) {
    const RuntimeMethod* method = testClass().findClassMethod("remember:");
    ASSERT_NE(method, nullptr);
    // remember takes a string but is handed a boxed double. The conversion must give the short
    // form "2.5", not the "2.500000" that std::to_string would print.
    method->invoke({RuntimeValue(RuntimeNumber{2.5, 'd'})});
    EXPECT_EQ(received, std::vector<std::string>{"2.5"});
}

TEST_F(ClassRegistryTest, UnknownNamesFindNothing) {
    EXPECT_EQ(ClassRegistry::getInstance().findClass("NoSuchClass"), nullptr);
    EXPECT_EQ(testClass().findClassMethod("noSuchSelector:"), nullptr);
    // The signature is built by hand because the selector is not registered. The failure then
    // shows up at invoke, which returns false and leaves the return value nil.
    Invocation invocation(MethodSignature("v", {}));
    invocation.setTarget(&testClass());
    invocation.setSelector("noSuchSelector");
    EXPECT_FALSE(invocation.invoke());
    EXPECT_TRUE(invocation.getReturnValue().isNil());
}

class Greeter : public RuntimeObject {
public:
    // The method is added in the constructor, so a Greeter answers greet: as soon as it has been
    // created.
    Greeter() : RuntimeObject("Greeter") { addMethod("greet:", &Greeter::greet); }
    std::string greet(std::string name) { return "hello " + name; }
};

TEST_F(ClassRegistryTest, InstancesAnswerOnlyTheirOwnSelectors) {
    ClassRegistry::getInstance().registerClass("Greeter").setInstanceType<Greeter>();
    RuntimeObjectPtr greeter = ClassRegistry::getInstance().createInstance("Greeter");
    ASSERT_NE(greeter, nullptr);
    EXPECT_TRUE(greeter->respondsToSelector("greet:"));
    // The colon is part of the selector, so "greet" and "greet:" are different names.
    EXPECT_FALSE(greeter->respondsToSelector("greet"));
    EXPECT_EQ(greeter->performSelector("greet:", {RuntimeValue("kite")}).toString(), "hello kite");
    EXPECT_TRUE(greeter->performSelector("wave:", {}).isNil());
    // TestBridgeClass was registered without setInstanceType, so there is nothing to create and
    // the result is null.
    EXPECT_EQ(ClassRegistry::getInstance().createInstance("TestBridgeClass"), nullptr);
    // TearDown removes only TestBridgeClass, so this extra class has to be unregistered here.
    ClassRegistry::getInstance().unregisterClass("Greeter");
}

TEST(RuntimeValueTest, TypeCodesAndConversions) {
    struct Case {
        RuntimeValue value;
        const char* typeCode;
        double number;
        const char* text;
    };
    // 1 << 40 does not fit in 32 bits but is exact in a double, so both columns can be compared
    // precisely. 0.1f widened to double is slightly more than 0.1, yet its text must stay "0.1".
    // Text that holds a number converts to it, and nil reads as 0 and as empty text.
    const Case cases[] = {
        {RuntimeValue(int32_t{-7}), "i", -7, "-7"},
        {RuntimeValue(uint16_t{7}), "S", 7, "7"},
        {RuntimeValue(int64_t{1} << 40), "q", 1099511627776.0, "1099511627776"},
        {RuntimeValue(0.1f), "f", static_cast<double>(0.1f), "0.1"},
        {RuntimeValue(true), "B", 1, "1"},
        {RuntimeValue("12.5"), "@", 12.5, "12.5"},
        {RuntimeValue(), "@", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeCode);
        EXPECT_EQ(c.value.getTypeCode(), c.typeCode);
        EXPECT_DOUBLE_EQ(c.value.toDouble(), c.number);
        EXPECT_EQ(c.value.toString(), c.text);
    }
}

}  // namespace
}  // namespace host
}  // namespace kite
