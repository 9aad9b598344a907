/*
 * Turns the service list in the bundle's project file into live objects and passes the
 * application's life-cycle events on to them. The first getInstance call makes the wrapper and
 * runs the load: entries are read, each is cut down to its class name, and the class runtime
 * creates an object by that name. The finished list is what forward walks for an event, asking
 * each service whether it has the selector before calling it.
 */
#include "shell/SDKWrapper.h"

#include <rapidjson/document.h>

#include <fstream>
#include <iterator>

#include "foundation/files/FileReader.h"
#include "host/app/Bundle.h"
#include "host/app/SystemLog.h"
#include "host/runtime/ClassRegistry.h"

using kite::host::RuntimeObjectPtr;
using kite::host::RuntimeValue;
using kite::host::systemLog;

namespace {

SDKWrapper* instance = nullptr;

std::string describeList(const std::vector<std::string>& entries) {
    std::string text = "(";
    // Entries a and b come out on four lines, with the brackets on the first and last and a comma
    // after a; an empty list is just "()".
    for (size_t i = 0; i < entries.size(); ++i) text += (i == 0 ? "\n    " : ",\n    ") + entries[i];
    return text + (entries.empty() ? ")" : "\n)");
}

}  // namespace

SDKWrapper* SDKWrapper::getInstance() {
    if (instance == nullptr) {
        // The pointer is set before the load runs, so a service that calls getInstance while it is
        // being created gets this wrapper, its list still empty, and does not start a second load.
        instance = new SDKWrapper();
        instance->initSDKWrapper();
    }
    return instance;
}

void SDKWrapper::destroyInstance() {
    delete instance;
    instance = nullptr;
}

void SDKWrapper::initSDKWrapper() { loadSDKClass(); }

std::string SDKWrapper::classNameOfEntry(const std::string& entry) {
    const size_t dot = entry.rfind('.');
    // "com.game.PayService" gives "PayService"; an entry without a dot is used whole.
    return dot == std::string::npos ? entry : entry.substr(dot + 1);
}

std::vector<std::string> SDKWrapper::readServiceClassPath(bool& found) const {
    std::vector<std::string> entries;
    std::string text;
    std::string error;
    const std::string path = kite::host::Bundle::getMain().getResourcePath() + "/project.json";
    // Missing and unreadable are kept apart: a game without the file is normal and stays silent,
    // while a file that is there but fails to read is logged.
    found = !kite::FileReader::isMissing(path);
    if (!kite::FileReader::read(path, text, error)) {
        if (found) systemLog("SDKWrapper: %s; no service classes", error.c_str());
        return entries;
    }
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    // From here on found stays true, so text that is no JSON object, or has no such array, shows
    // in the log as "()".
    if (document.HasParseError() || !document.IsObject()) return entries;
    auto member = document.FindMember("serviceClassPath");
    if (member == document.MemberEnd() || !member->value.IsArray()) return entries;
    for (const auto& entry : member->value.GetArray()) {
        // Entries of other types are skipped without stopping the rest.
        if (entry.IsString()) entries.emplace_back(entry.GetString(), entry.GetStringLength());
    }
    return entries;
}

void SDKWrapper::loadSDKClass() {
    bool found = false;
    const std::vector<std::string> entries = readServiceClassPath(found);
    // A game without the file has no list to show.
    if (found) systemLog("%s", describeList(entries).c_str());
    std::vector<RuntimeObjectPtr> services;
    for (const std::string& entry : entries) {
        const std::string className = classNameOfEntry(entry);
        systemLog("%s", className.c_str());
        RuntimeObjectPtr service = kite::host::ClassRegistry::getInstance().createInstance(className);
        if (!service) {
            // One unknown name must not take the other services down with it.
            systemLog("SDKWrapper: no service class named %s", className.c_str());
            continue;
        }
        systemLog("%s", service->description().c_str());
        services.push_back(std::move(service));
    }
    // The list is replaced only after the loop, so a repeated load swaps the whole set and does
    // not append duplicates.
    _sdkClasses = std::move(services);
}

void SDKWrapper::forward(const char* selector, const std::vector<RuntimeValue>& arguments) {
    // A copy: a service may not unload the others while being told.
    const std::vector<RuntimeObjectPtr> services = _sdkClasses;
    for (const RuntimeObjectPtr& service : services) {
        if (service->respondsToSelector(selector)) service->performSelector(selector, arguments);
    }
}

void SDKWrapper::application(const RuntimeValue& application, const RuntimeValue& launchOptions) {
    // This selector has two colons and takes both values; the other events carry the application
    // alone.
    forward(kDidFinishLaunching, {application, launchOptions});
}

void SDKWrapper::applicationDidBecomeActive(const RuntimeValue& application) { forward(kDidBecomeActive, {application}); }

void SDKWrapper::applicationWillResignActive(const RuntimeValue& application) {
    forward(kWillResignActive, {application});
}

void SDKWrapper::applicationDidEnterBackground(const RuntimeValue& application) {
    forward(kDidEnterBackground, {application});
}

void SDKWrapper::applicationWillEnterForeground(const RuntimeValue& application) {
    forward(kWillEnterForeground, {application});
}

void SDKWrapper::applicationWillTerminate(const RuntimeValue& application) { forward(kWillTerminate, {application}); }
