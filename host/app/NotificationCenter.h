/*
 * Declares a registry that ties a notification's text name to callbacks without arguments.
 * addObserver returns a token, which the caller keeps for removeObserver, and post runs what is
 * registered under the name before it returns.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kite {
namespace host {

// Named notifications of the main thread. Observers run in the order they were added;
// one may remove itself or others while a notification is being delivered.
class NotificationCenter {
public:
    using Observer = std::function<void()>;
    using Token = uint64_t;

    // Names are compared as whole strings, so poster and observer must use the same text.
    static constexpr const char* kDidFinishLaunching = "UIApplicationDidFinishLaunchingNotification";
    static constexpr const char* kDidBecomeActive = "UIApplicationDidBecomeActiveNotification";
    static constexpr const char* kWillResignActive = "UIApplicationWillResignActiveNotification";
    static constexpr const char* kDidEnterBackground = "UIApplicationDidEnterBackgroundNotification";
    static constexpr const char* kWillEnterForeground = "UIApplicationWillEnterForegroundNotification";
    static constexpr const char* kWillTerminate = "UIApplicationWillTerminateNotification";
    static constexpr const char* kDidReceiveMemoryWarning = "UIApplicationDidReceiveMemoryWarningNotification";
    // HostApplication posts the names above, but not this one or the next.
    static constexpr const char* kStatusBarOrientationDidChange = "UIApplicationDidChangeStatusBarOrientationNotification";
    static constexpr const char* kOrientationDidChange = "UIDeviceOrientationDidChangeNotification";

    static NotificationCenter& getDefault();

    // The callable is held until its token is removed, so anything it captures by reference must
    // live at least that long.
    Token addObserver(const std::string& name, Observer observer);
    void removeObserver(Token token);
    void post(const std::string& name);
    size_t getObserverCount(const std::string& name) const;

private:
    struct Entry {
        Token token;
        std::string name;
        Observer observer;
    };

    bool isObserving(Token token) const;

    std::vector<Entry> _entries;
    // The last token handed out; 0 means none yet.
    Token _lastToken = 0;
};

}  // namespace host
}  // namespace kite
