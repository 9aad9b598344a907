/*
 * Detaches the engine's OpenAL context when an audio-session interruption begins, and makes it
 * current again when the interruption ends or when the application next becomes active. The
 * constructor registers three observers whose callbacks drive the handlers. What one event leaves
 * for a later one is kept in three flags of the process, not of the object: the interruption
 * handlers set two of them by whether the application is active, and the activation handlers use
 * them up.
 */
#include "audio/AudioEngineSessionHandler.h"

#include <AL/alc.h>

#include "audio/AudioEngineImpl.h"
#include "audio/AudioLog.h"
#include "host/app/AudioSession.h"
#include "host/app/HostApplication.h"
#include "host/app/NotificationCenter.h"

namespace kite {

namespace {

constexpr const char* kModule = "AudioEngine-inl";

// Spans an interruption from begin to end. In the handlers it only selects a log line on
// activation.
bool sessionInterrupted = false;
bool resumeOnBecomingActive = false;
bool pauseOnResignActive = false;

bool isApplicationActive() {
    return host::HostApplication::getShared().getState() == host::HostApplication::State::Active;
}

void attachContext() { alcMakeContextCurrent(AudioEngineImpl::getContext()); }

// With null no context is current, but the engine's context and its sources live on, so attaching
// again needs no rebuilding.
void detachContext() { alcMakeContextCurrent(nullptr); }

bool setAmbientCategory() { return host::AudioSession::getShared().setCategory(host::AudioSession::kCategoryAmbient); }

}  // namespace

// Systems below version 6 had only the older session interface; this host has none.
AudioEngineSessionHandler::AudioEngineSessionHandler() {
    host::AudioSession& session = host::AudioSession::getShared();
    // The callbacks capture this, so the destructor has to remove all three observers by their
    // tokens.
    _interruptionToken = session.addInterruptionObserver([this](host::AudioSession::InterruptionType type) {
        if (type == host::AudioSession::InterruptionType::Began) {
            handleInterruptionBegan();
        } else {
            handleInterruptionEnded();
        }
    });
    host::NotificationCenter& center = host::NotificationCenter::getDefault();
    _becomeActiveToken = center.addObserver(host::NotificationCenter::kDidBecomeActive, [this] { handleDidBecomeActive(); });
    _resignActiveToken = center.addObserver(host::NotificationCenter::kWillResignActive, [this] { handleWillResignActive(); });
    // A refused category is only logged; the observers stay registered.
    if (!setAmbientCategory()) audioLog('E', kModule, 117, "Fail to set audio session.");
}

AudioEngineSessionHandler::~AudioEngineSessionHandler() {
    host::AudioSession::getShared().removeInterruptionObserver(_interruptionToken);
    host::NotificationCenter& center = host::NotificationCenter::getDefault();
    center.removeObserver(_becomeActiveToken);
    center.removeObserver(_resignActiveToken);
}

void AudioEngineSessionHandler::handleInterruptionBegan() {
    sessionInterrupted = true;
    detachContext();
    // An application that is still active may resign later, and the flag makes that resignation
    // detach the context too.
    if (isApplicationActive()) {
        audioLog('D', kModule, 138,
                 "AVAudioSessionInterruptionTypeBegan, application == UIApplicationStateActive, pauseOnResignActive = "
                 "true");
        pauseOnResignActive = true;
    }
}

void AudioEngineSessionHandler::handleInterruptionEnded() {
    sessionInterrupted = false;
    // The session is activated before the context is attached, the same order as in
    // handleDidBecomeActive.
    host::AudioSession::getShared().setActive(true);
    attachContext();
    // When the interruption ends in the background, the flag makes the next activation set the
    // category, activate the session and attach the context again.
    if (!isApplicationActive()) {
        audioLog('D', kModule, 153,
                 "AVAudioSessionInterruptionTypeEnded, application != UIApplicationStateActive, "
                 "resumeOnBecomingActive = true");
        resumeOnBecomingActive = true;
    }
}

void AudioEngineSessionHandler::handleWillResignActive() {
    audioLog('D', kModule, 160, "UIApplicationWillResignActiveNotification");
    if (!pauseOnResignActive) return;
    pauseOnResignActive = false;
    audioLog('D', kModule, 164, "UIApplicationWillResignActiveNotification, alcMakeContextCurrent(nullptr)");
    detachContext();
}

void AudioEngineSessionHandler::handleDidBecomeActive() {
    audioLog('D', kModule, 170, "UIApplicationDidBecomeActiveNotification");
    if (resumeOnBecomingActive) {
        // Cleared before the category is tried, so a refusal is logged and not repeated at the
        // following activation.
        resumeOnBecomingActive = false;
        audioLog('D', kModule, 174, "UIApplicationDidBecomeActiveNotification, alcMakeContextCurrent(s_ALContext)");
        if (setAmbientCategory()) {
            host::AudioSession::getShared().setActive(true);
            attachContext();
        } else {
            audioLog('E', kModule, 178, "Fail to set audio session.");
        }
    } else if (sessionInterrupted) {
        audioLog('D', kModule, 186, "Audio session is still interrupted, pause director!");
    }
}

bool AudioEngineSessionHandler::isSessionInterrupted() { return sessionInterrupted; }
bool AudioEngineSessionHandler::isResumeOnBecomingActive() { return resumeOnBecomingActive; }
bool AudioEngineSessionHandler::isPauseOnResignActive() { return pauseOnResignActive; }

// The flags outlive any handler, so a new one would start with the old values. Context and session
// stay untouched.
void AudioEngineSessionHandler::resetFlags() {
    sessionInterrupted = false;
    resumeOnBecomingActive = false;
    pauseOnResignActive = false;
}

}  // namespace kite
