#pragma once

#include <string>
#include <vector>

#include "host/runtime/RuntimeObject.h"
#include "host/runtime/RuntimeValue.h"

// Lets the build add native service classes without touching the application delegate:
// the classes named under "serviceClassPath" in the bundle's "project.json" are made
// once, at launch, and receive every life-cycle call that they implement, in file order.
class SDKWrapper {
public:
    static constexpr const char* kDidFinishLaunching = "application:didFinishLaunchingWithOptions:";
    static constexpr const char* kDidBecomeActive = "applicationDidBecomeActive:";
    static constexpr const char* kWillResignActive = "applicationWillResignActive:";
    static constexpr const char* kDidEnterBackground = "applicationDidEnterBackground:";
    static constexpr const char* kWillEnterForeground = "applicationWillEnterForeground:";
    static constexpr const char* kWillTerminate = "applicationWillTerminate:";

    // The one instance, made (and its services loaded) on the first call.
    static SDKWrapper* getInstance();
    // Tests load other bundles: drops the instance so the next getInstance loads anew.
    static void destroyInstance();

    void initSDKWrapper();
    void loadSDKClass();

    void application(const kite::host::RuntimeValue& application, const kite::host::RuntimeValue& launchOptions);
    void applicationDidBecomeActive(const kite::host::RuntimeValue& application);
    void applicationWillResignActive(const kite::host::RuntimeValue& application);
    void applicationDidEnterBackground(const kite::host::RuntimeValue& application);
    void applicationWillEnterForeground(const kite::host::RuntimeValue& application);
    void applicationWillTerminate(const kite::host::RuntimeValue& application);

    const std::vector<kite::host::RuntimeObjectPtr>& getSdkClasses() const { return _sdkClasses; }

    std::string name;

    // The class name of a "serviceClassPath" entry: the text after its last ".".
    static std::string classNameOfEntry(const std::string& entry);

private:
    SDKWrapper() = default;
    void forward(const char* selector, const std::vector<kite::host::RuntimeValue>& arguments);
    // The entries of "serviceClassPath"; found says whether the game has a project.json at all.
    std::vector<std::string> readServiceClassPath(bool& found) const;

    std::vector<kite::host::RuntimeObjectPtr> _sdkClasses;
};
