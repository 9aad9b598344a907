#pragma once

#include <cstdint>

namespace kite {

// Follows the application's audio session for the OpenAL engine: sets the ambient
// category, and detaches and re-attaches the engine's OpenAL context around audio-session
// interruptions and the application's activation changes. It never pauses or resumes a
// sound; the facade does that on the application's pause and resume events.
class AudioEngineSessionHandler {
public:
    AudioEngineSessionHandler();
    // Stops observing.
    ~AudioEngineSessionHandler();
    AudioEngineSessionHandler(const AudioEngineSessionHandler&) = delete;
    AudioEngineSessionHandler& operator=(const AudioEngineSessionHandler&) = delete;

    void handleInterruptionBegan();
    void handleInterruptionEnded();
    void handleWillResignActive();
    void handleDidBecomeActive();

    // The three flags are process-wide, as the session is; for tests.
    static bool isSessionInterrupted();
    static bool isResumeOnBecomingActive();
    static bool isPauseOnResignActive();
    static void resetFlags();

private:
    uint64_t _interruptionToken = 0;
    uint64_t _becomeActiveToken = 0;
    uint64_t _resignActiveToken = 0;
};

}  // namespace kite
