#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kite {
namespace host {

// The application's shared audio session: its category, whether it is active, and the
// interruptions the system announces (another application took the sound, a call came
// in). Linux has no such arbiter, so nothing refuses a category or an activation here;
// interruptions are announced by whoever stands for the system (the player's event file,
// tests). Main thread only.
class AudioSession {
public:
    // The values of the interruption notification's type key.
    enum class InterruptionType : int { Ended = 0, Began = 1 };
    using InterruptionObserver = std::function<void(InterruptionType)>;
    using Token = uint64_t;

    static constexpr const char* kInterruptionNotification = "AVAudioSessionInterruptionNotification";
    static constexpr const char* kCategoryAmbient = "AVAudioSessionCategoryAmbient";
    static constexpr const char* kCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";

    static AudioSession& getShared();

    bool setCategory(const std::string& category);
    const std::string& getCategory() const { return _category; }
    bool setActive(bool active);
    bool isActive() const { return _active; }

    // Observers run in the order they were added; one may remove itself while it runs.
    Token addInterruptionObserver(InterruptionObserver observer);
    void removeInterruptionObserver(Token token);
    size_t getInterruptionObserverCount() const { return _observers.size(); }
    // A began interruption also deactivates the session, as the system does.
    void postInterruption(InterruptionType type);

    // Back to the state before first use, for tests.
    void reset();

private:
    AudioSession() = default;

    struct Entry {
        Token token;
        InterruptionObserver observer;
    };

    std::string _category = kCategorySoloAmbient;
    bool _active = false;
    std::vector<Entry> _observers;
    Token _lastToken = 0;
};

}  // namespace host
}  // namespace kite
