#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "audio/AudioProfile.h"

namespace kite {

class AudioEngineImpl;
class AudioWorkerPool;
class CustomEvent;

// The audio interface of the game's scripts: plays a file by path and answers an audio
// id that every later call names. It keeps one record per live id, enforces the
// engine-wide and per-profile limits, pauses what plays while the application is in the
// background, and owns the threads that load audio files. The OpenAL engine behind it is
// made on first use and ended by `end`. Static members only; main thread only.
class AudioEngine {
public:
    static constexpr int INVALID_AUDIO_ID = -1;
    static constexpr float TIME_UNKNOWN = -1.0f;

    enum class AudioState : int { ERROR = -1, INITIALIZING = 0, PLAYING = 1, PAUSED = 2 };

    // A profile together with what counts against it. The profile comes first, so a
    // pointer to the usage is a pointer to its profile.
    struct ProfileUsage {
        AudioProfile profile;
        std::list<int> audioIds;
        double lastPlayTime = 0.0;
    };

    struct AudioInstanceInfo {
        const std::string* filePath = nullptr;
        ProfileUsage* profileUsage = nullptr;
        float volume = 1.0f;
        bool loop = false;
        float duration = TIME_UNKNOWN;
        AudioState state = AudioState::INITIALIZING;
    };

    using FinishCallback = std::function<void(int, const std::string&)>;
    using LoadCallback = std::function<void(bool)>;

    AudioEngine() = delete;

    static bool lazyInit();
    static int play2d(const std::string& filePath, bool loop = false, float volume = 1.0f,
                      const AudioProfile* profile = nullptr);
    static void setLoop(int audioId, bool loop);
    static bool isLoop(int audioId);
    static void setVolume(int audioId, float volume);
    static float getVolume(int audioId);
    static void pause(int audioId);
    static void pauseAll();
    static void resume(int audioId);
    static void resumeAll();
    static void stop(int audioId);
    static void stopAll();
    static bool setCurrentTime(int audioId, float seconds);
    static float getCurrentTime(int audioId);
    static float getDuration(int audioId);
    static float getDurationFromFile(const std::string& filePath);
    static int getState(int audioId);
    static void setFinishCallback(int audioId, const FinishCallback& callback);
    static int getMaxAudioInstance() { return _maxAudioInstances; }
    static bool setMaxAudioInstance(int maxInstances);
    static void uncache(const std::string& filePath);
    static void uncacheAll();
    static AudioProfile* getProfile(int audioId);
    static AudioProfile* getProfile(const std::string& profileName);
    static AudioProfile* getDefaultProfile();
    static void preload(const std::string& filePath) { preload(filePath, nullptr); }
    static void preload(const std::string& filePath, const LoadCallback& callback);
    static int getPlayingAudioCount() { return static_cast<int>(_instanceInfos.size()); }
    static void setEnabled(bool enabled);
    static bool isEnabled() { return _enabled; }
    static void end();

    // Called before `end` frees a profile that script may still name (the default one),
    // so its script object can let go of it first. One listener; empty for none.
    using ProfileFreedListener = std::function<void(AudioProfile*)>;
    static void setProfileFreedListener(const ProfileFreedListener& listener) { _profileFreedListener = listener; }

    // Inside the audio subsystem.
    static void removeAudioId(int audioId);
    static void addWorkerTask(const std::function<void()>& task);
    // The engine's report, on the main thread, that the id's sound started.
    static void onPlayerStarted(int audioId);
    // The file path of a live id; empty for one without a record.
    static std::string filePathOf(int audioId);

private:
    static void onPauseEvent(const CustomEvent& event);
    static void onResumeEvent(const CustomEvent& event);
    static AudioInstanceInfo* findInfo(int audioId);
    static ProfileUsage* chooseProfileUsage(const AudioProfile* profile);
    static bool admits(const std::string& filePath, ProfileUsage* usage, double now);
    static void forgetInProfile(int audioId, ProfileUsage* usage);

    static AudioEngineImpl* _engineImpl;
    static AudioWorkerPool* _workerPool;
    static std::unordered_map<int, AudioInstanceInfo> _instanceInfos;
    static std::unordered_map<std::string, std::list<int>> _fileInstanceIds;
    static std::unordered_map<std::string, ProfileUsage> _namedProfiles;
    static ProfileUsage* _defaultProfileUsage;
    static std::vector<int> _interruptedIds;
    static int _maxAudioInstances;
    static bool _enabled;
    static uint32_t _pauseListenerId;
    static uint32_t _resumeListenerId;
    static ProfileFreedListener _profileFreedListener;
};

}  // namespace kite
