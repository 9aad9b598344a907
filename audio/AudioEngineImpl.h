#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "audio/AudioCache.h"
#include "foundation/Ref.h"

namespace kite {

class AudioEngineSessionHandler;
class AudioPlayer;
class Scheduler;

// The single OpenAL engine behind the audio facade: the device and context, 24 sources
// handed out first in first out, one decoded cache per file and one player per audio id.
// Its update, every 0.05 s on the main thread while players exist, discards finished,
// stopped and failed players, gives their sources back and posts finish callbacks.
class AudioEngineImpl : public Ref {
public:
    using FinishCallback = std::function<void(int, const std::string&)>;

    static constexpr int MAX_SOURCES = 24;
    static constexpr float UPDATE_INTERVAL = 0.05f;
    static constexpr const char* UPDATE_KEY = "AudioEngine";
    static constexpr ALuint INVALID_SOURCE = static_cast<ALuint>(-1);

    AudioEngineImpl();
    ~AudioEngineImpl() override;

    bool init();
    int play2d(const std::string& filePath, bool loop, float volume);
    void setVolume(int audioId, float volume);
    void setLoop(int audioId, bool loop);
    bool pause(int audioId);
    bool resume(int audioId);
    void stop(int audioId);
    void stopAll();
    float getDuration(int audioId);
    float getDurationFromFile(const std::string& filePath);
    float getCurrentTime(int audioId);
    bool setCurrentTime(int audioId, float seconds);
    void setFinishCallback(int audioId, const FinishCallback& callback);
    void uncache(const std::string& filePath);
    void uncacheAll();
    AudioCache* preload(const std::string& filePath, const std::function<void(bool)>& callback);
    void update(float dt);
    // On a loading thread or the main thread, under the cache's play-callback lock.
    void _play2d(AudioCache* cache, int audioId);

    // The engine's context, which the session handler detaches and re-attaches.
    static ALCcontext* getContext();
    // The sources still free, front first.
    const std::list<ALuint>& getFreeSources() const { return _freeSources; }
    bool isUpdateScheduled() const { return !_needsSchedule; }

private:
    ALuint takeFreeSource();
    AudioPlayer* findPlayer(int audioId) const;
    AudioPlayer* findReadyPlayer(int audioId) const;
    // Pauses or plays the id's source; false for an id without player or on an OpenAL error.
    bool changeSource(int audioId, void (*change)(ALuint), int line, const char* signature);
    bool discardIfDone(int audioId, AudioPlayer* player, const std::shared_ptr<Scheduler>& scheduler);
    void postToMainThread(std::function<void()> function);
    // A source notification; OpenAL's own thread.
    static void onSourceNotification(ALuint source, ALuint notification, void* userData);

    ALuint _sources[MAX_SOURCES] = {};
    bool _sourcesGenerated = false;
    std::list<ALuint> _freeSources;
    std::unordered_map<std::string, AudioCache> _caches;
    std::unordered_map<int, AudioPlayer*> _players;
    std::mutex _playersMutex;
    bool _needsSchedule = true;
    int _nextAudioId = 0;
    std::weak_ptr<Scheduler> _scheduler;
    // Functions posted to the main thread hold it weakly: they do nothing once the
    // engine is gone, so nothing reaches a later engine that reuses the same ids.
    std::shared_ptr<char> _lifetime;
};

}  // namespace kite
