/*
 * Checks how the wrapper turns the class names in a bundle's project.json into service objects and
 * passes life-cycle calls on to them. Two small services are registered with the class runtime and
 * write what they hear into one shared list, which shows both who was called and in what order.
 * The wrapper is a single instance that keeps the services it made, so a test writes the project
 * file first and only then asks for the instance. A test that changes the file has to destroy the
 * instance before the new text counts.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "host/app/Bundle.h"
#include "host/app/HostApplication.h"
#include "host/runtime/ClassRegistry.h"
#include "shell/SDKWrapper.h"
#include "tests/support/ScratchFolder.h"

namespace {

using kite::host::ClassRegistry;
using kite::host::RuntimeValue;

// At file scope because the runtime creates the services itself, leaving a test no chance to hand
// them a list of its own. SetUp empties it.
std::vector<std::string> calls;

// A service that implements every life-cycle call.
class Foo : public kite::host::RuntimeObject {
public:
    Foo() : RuntimeObject("Foo") {
        addMethod(SDKWrapper::kDidFinishLaunching,
                  std::function<void(RuntimeValue, RuntimeValue)>([](RuntimeValue application, RuntimeValue) {
                      // Logging the class name of the received object shows that the application
                      // value itself arrived, not an empty placeholder.
                      calls.push_back("Foo launch " + application.getObject()->getClassName());
                  }));
        for (const char* selector : {SDKWrapper::kDidBecomeActive, SDKWrapper::kWillResignActive,
                                     SDKWrapper::kDidEnterBackground, SDKWrapper::kWillEnterForeground,
                                     SDKWrapper::kWillTerminate}) {
            // The selector is captured by value: the loop variable is gone by the time a handler
            // runs.
            addMethod(selector, std::function<void(RuntimeValue)>(
                                    [selector](RuntimeValue) { calls.push_back(std::string("Foo ") + selector); }));
        }
    }
};

// A service that only wants to hear about termination.
class Bar : public kite::host::RuntimeObject {
public:
    Bar() : RuntimeObject("Bar") {
        addMethod(SDKWrapper::kWillTerminate,
                  std::function<void(RuntimeValue)>([](RuntimeValue) { calls.push_back("Bar terminate"); }));
    }
};

class SDKWrapperTest : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        ClassRegistry::getInstance().registerClass("Foo").setInstanceType<Foo>();
        ClassRegistry::getInstance().registerClass("Bar").setInstanceType<Bar>();
        bundle = kite::testing::makeScratchFolder("kite-sdkwrapper");
        kite::host::Bundle::getMain().setResourcePath(bundle);
        // An instance made earlier would still hold services from another folder.
        SDKWrapper::destroyInstance();
    }
    void TearDown() override {
        SDKWrapper::destroyInstance();
        // The file goes first, since std::remove() deletes a directory only when it is empty. A
        // test that wrote no file just gets a failure code, which is ignored.
        std::remove((bundle + "/project.json").c_str());
        std::remove(bundle.c_str());
    }
    // Opening truncates the file, so a second call replaces the text, and the temporary stream
    // closes it before the statement ends.
    void writeProject(const std::string& text) { std::ofstream(bundle + "/project.json") << text; }

    std::string bundle;
    RuntimeValue application = kite::host::HostApplication::getSharedValue();
};

TEST_F(SDKWrapperTest, MakesTheNamedServicesInFileOrder) {
    writeProject(R"({"serviceClassPath": ["org.example.Foo", "Bar"]})");
    const auto& services = SDKWrapper::getInstance()->getSdkClasses();
    ASSERT_EQ(services.size(), 2u);
    EXPECT_EQ(services[0]->getClassName(), "Foo");
    EXPECT_EQ(services[1]->getClassName(), "Bar");
}

TEST_F(SDKWrapperTest, ForwardsEachCallOnlyToServicesThatImplementIt) {
    writeProject(R"({"serviceClassPath": ["org.example.Foo", "Bar"]})");
    SDKWrapper* wrapper = SDKWrapper::getInstance();
    wrapper->application(application, RuntimeValue());
    wrapper->applicationWillResignActive(application);
    wrapper->applicationWillTerminate(application);
    // Three calls give four entries: launch and resign reach Foo alone, termination reaches Foo
    // and then Bar, following the order in the file.
    EXPECT_EQ(calls, (std::vector<std::string>{"Foo launch UIApplication", "Foo applicationWillResignActive:",
                                               "Foo applicationWillTerminate:", "Bar terminate"}));
}

TEST_F(SDKWrapperTest, AnUnknownClassIsSkippedAndTheOthersStay) {
    // Neither the unregistered name nor the number 7 yields a service, and neither stops the
    // reading: of three entries only Bar is left.
    writeProject(R"({"serviceClassPath": ["a.b.Missing", "Bar", 7]})");
    const auto& services = SDKWrapper::getInstance()->getSdkClasses();
    ASSERT_EQ(services.size(), 1u);
    EXPECT_EQ(services[0]->getClassName(), "Bar");
}

TEST_F(SDKWrapperTest, UnusableProjectFilesLeaveNoServices) {
    const char* texts[] = {"", "not json", R"({"other": 1})", R"({"serviceClassPath": "Foo"})", "[1, 2]"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        writeProject(text);
        // Without this the instance made for the previous text would answer for the new one.
        SDKWrapper::destroyInstance();
        EXPECT_TRUE(SDKWrapper::getInstance()->getSdkClasses().empty());
        // With no services a forwarded call must simply do nothing; the empty list is checked at
        // the end.
        SDKWrapper::getInstance()->applicationDidBecomeActive(application);
    }
    std::remove((bundle + "/project.json").c_str());
    SDKWrapper::destroyInstance();
    EXPECT_TRUE(SDKWrapper::getInstance()->getSdkClasses().empty());
    EXPECT_TRUE(calls.empty());
}

TEST(SDKWrapperEntryTest, TheClassNameIsTheTextAfterTheLastDot) {
    EXPECT_EQ(SDKWrapper::classNameOfEntry("org.example.Foo"), "Foo");
    EXPECT_EQ(SDKWrapper::classNameOfEntry("Bar"), "Bar");
    // Nothing follows the last dot, so the name is empty rather than the text before it.
    EXPECT_EQ(SDKWrapper::classNameOfEntry("trailing."), "");
}

}  // namespace
