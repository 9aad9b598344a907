/*
 * Plays sounds on a fixed set of OpenAL sources, each lent to one player at a time. play2d takes a
 * free source, ties it to a new player and the file's shared AudioCache, and queues _play2d to
 * start the sound once the cache answers. While players exist, a scheduled update passes them to
 * discardIfDone, which drops the finished and removed ones, reports the end and puts the source
 * back in the free list. Changes to the player map are made under `_playersMutex`, because the
 * start callback and OpenAL's source notification look players up too. AudioEngine holds the
 * public records and is kept in step through removeAudioId and onPlayerStarted.
 */
#include "audio/AudioEngineImpl.h"

#include <new>
#include <utility>
#include <vector>

#include "audio/AudioEngine.h"
#include "audio/AudioEngineSessionHandler.h"
#include "audio/AudioLog.h"
#include "audio/AudioPlayer.h"
#include "foundation/Scheduler.h"
#include "foundation/files/FileUtils.h"
#include "platform/Application.h"

namespace kite {

namespace {

constexpr const char* kModule = "AudioEngine-inl";

using SourceNotificationProc = void (*)(ALuint source, ALuint notification, void* userData);
using SourceAddNotification = ALenum (*)(ALuint source, ALuint notification, SourceNotificationProc proc,
                                         void* userData);

ALCdevice* s_ALDevice = nullptr;
ALCcontext* s_ALContext = nullptr;
AudioEngineSessionHandler* s_sessionHandler = nullptr;
// Lets the static notification handler, which gets no engine pointer, find the engine.
AudioEngineImpl* s_currentEngine = nullptr;
SourceAddNotification s_sourceAddNotification = nullptr;
// Kept apart from the pointer, so that a missing extension, which leaves it null, is not looked up
// again for every source.
bool s_sourceAddNotificationLooked = false;

void logAlError(int line, const char* format, const char* signature, int audioId) {
    // alGetError also clears the error it returns. An error left by an earlier call would be
    // logged under this signature, which is why some callers clear it first.
    ALenum error = alGetError();
    if (error != AL_NO_ERROR) audioLog('E', kModule, line, format, signature, audioId, static_cast<unsigned>(error));
}

}  // namespace

// `_lifetime` is a token: functions posted to the main thread hold it weakly and can tell that the
// engine is gone.
AudioEngineImpl::AudioEngineImpl() : _lifetime(std::make_shared<char>(0)) { s_currentEngine = this; }

ALCcontext* AudioEngineImpl::getContext() { return s_ALContext; }

bool AudioEngineImpl::init() {
    s_sessionHandler = new AudioEngineSessionHandler();
    s_ALDevice = alcOpenDevice(nullptr);
    // A failed init undoes nothing itself: AudioEngine::lazyInit deletes the engine, and the
    // destructor frees just what was made.
    if (s_ALDevice == nullptr) return false;
    s_ALContext = alcCreateContext(s_ALDevice, nullptr);
    alcMakeContextCurrent(s_ALContext);
    // Clears any older error, so the check below speaks for alGenSources alone.
    alGetError();
    alGenSources(MAX_SOURCES, _sources);
    ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        audioLog('E', kModule, 274, "%s:generating sources failed! error = %x\n", "bool kite::AudioEngineImpl::init()",
                 static_cast<unsigned>(error));
        return false;
    }
    // Tells the destructor that `_sources` holds real names to delete.
    _sourcesGenerated = true;
    for (ALuint source : _sources) {
        _freeSources.push_back(source);
        if (!s_sourceAddNotificationLooked) {
            s_sourceAddNotificationLooked = true;
            s_sourceAddNotification =
                reinterpret_cast<SourceAddNotification>(alGetProcAddress("alSourceAddNotification"));
        }
        if (s_sourceAddNotification != nullptr) {
            s_sourceAddNotification(source, AL_BUFFERS_PROCESSED, &AudioEngineImpl::onSourceNotification, nullptr);
        }
    }
    // The first buffer is made here, on the main thread, before any loading thread makes one.
    ALuint probe = 0;
    alGenBuffers(1, &probe);
    alDeleteBuffers(1, &probe);
    _scheduler = Application::getScheduler();
    audioLog('I', kModule, 346, "OpenAL was initialized successfully!");
    return true;
}

AudioEngineImpl::~AudioEngineImpl() {
    // First of all, so that no update can run on an engine being taken down.
    if (auto scheduler = _scheduler.lock()) scheduler->unschedule(UPDATE_KEY, this);
    if (s_ALContext != nullptr) {
        // OpenAL refuses to delete a buffer that is still attached to a source, so the sources go
        // before the caches, and both while the context is still current.
        if (_sourcesGenerated) alDeleteSources(MAX_SOURCES, _sources);
        _caches.clear();
        // A context must not be current when it is destroyed, and the device can be closed only
        // after its contexts are gone.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(s_ALContext);
        s_ALContext = nullptr;
    }
    if (s_ALDevice != nullptr) {
        alcCloseDevice(s_ALDevice);
        s_ALDevice = nullptr;
    }
    delete s_sessionHandler;
    s_sessionHandler = nullptr;
    if (s_currentEngine == this) s_currentEngine = nullptr;
}

ALuint AudioEngineImpl::takeFreeSource() {
    // Every source is lent out: the play fails rather than cutting off another sound.
    if (_freeSources.empty()) return INVALID_SOURCE;
    ALuint source = _freeSources.front();
    _freeSources.pop_front();
    return source;
}

int AudioEngineImpl::play2d(const std::string& filePath, bool loop, float volume) {
    if (s_ALDevice == nullptr) return AudioEngine::INVALID_AUDIO_ID;
    ALuint source = takeFreeSource();
    if (source == INVALID_SOURCE) return AudioEngine::INVALID_AUDIO_ID;
    auto* player = new (std::nothrow) AudioPlayer();
    if (player == nullptr) {
        _freeSources.push_front(source);
        return AudioEngine::INVALID_AUDIO_ID;
    }
    player->setSource(source);
    player->setLoop(loop);
    player->setVolume(volume);
    AudioCache* cache = preload(filePath, nullptr);
    player->setCache(cache);
    const int audioId = _nextAudioId;
    {
        // The player must be in the map before the callback is queued, because _play2d finds it by
        // id and a loaded cache may answer at once. The lock ends before that too: _play2d takes
        // the same mutex, which can't be locked twice by one thread.
        std::lock_guard<std::mutex> lock(_playersMutex);
        _players.emplace(audioId, player);
    }
    // Captures the id and not the player, which may be stopped and deleted before the file is
    // loaded.
    cache->addPlayCallback([this, cache, audioId] { _play2d(cache, audioId); });
    // The first player starts the periodic update; update ends it when the last one is gone.
    if (_needsSchedule) {
        _needsSchedule = false;
        if (auto scheduler = _scheduler.lock()) {
            scheduler->schedule([this](float dt) { update(dt); }, this, UPDATE_INTERVAL, false, UPDATE_KEY);
        }
    }
    ++_nextAudioId;
    return audioId;
}

AudioCache* AudioEngineImpl::preload(const std::string& filePath, const std::function<void(bool)>& callback) {
    auto found = _caches.find(filePath);
    if (found == _caches.end()) {
        // Builds the cache in place inside the map, so the pointer handed to players stays valid
        // until the entry is erased.
        found = _caches.emplace(std::piecewise_construct, std::forward_as_tuple(filePath), std::forward_as_tuple())
                    .first;
        AudioCache& cache = found->second;
        cache.setFullPath(FileUtils::getInstance()->fullPathForFilename(filePath));
        cache.setScheduler(_scheduler);
        // Queued before the load starts: a file the worker reads at once must still answer
        // from the main queue, not inside this call as if it had been cached before.
        if (callback) cache.addLoadCallback(callback);
        AudioEngine::addWorkerTask(cache.createLoadingTask());
        return &cache;
    }
    // A file already known is not loaded a second time, whether its load has ended or not; the
    // callback joins that cache's queue.
    if (callback) found->second.addLoadCallback(callback);
    return &found->second;
}

void AudioEngineImpl::postToMainThread(std::function<void()> function) {
    auto scheduler = _scheduler.lock();
    if (scheduler == nullptr) return;
    std::weak_ptr<char> alive = _lifetime;
    scheduler->performInMainThread([alive, function = std::move(function)] {
        // The engine may be deleted between posting and running; the function is then dropped, as
        // it may use the engine.
        if (!alive.expired()) function();
    });
}

void AudioEngineImpl::_play2d(AudioCache* cache, int audioId) {
    if (*cache->getDestroyedFlag() || cache->getState() != AudioCache::State::READY) {
        audioLog('D', kModule, 450, "AudioEngineImpl::_play2d, cache was destroyed or not ready!");
        std::lock_guard<std::mutex> lock(_playersMutex);
        auto found = _players.find(audioId);
        // The player is only marked, and the next update discards it and frees its source.
        // Deleting is left to discardIfDone.
        if (found != _players.end()) found->second->markForRemoval();
        return;
    }
    std::lock_guard<std::mutex> lock(_playersMutex);
    auto found = _players.find(audioId);
    // No player means the sound was stopped while its file loaded. If the player fails to start,
    // no report goes out and the record stays INITIALIZING.
    if (found == _players.end() || !found->second->play2d()) return;
    // AudioEngine's records belong to the main thread, so the report is posted there instead of
    // being made from this callback.
    postToMainThread([audioId] { AudioEngine::onPlayerStarted(audioId); });
}

AudioPlayer* AudioEngineImpl::findPlayer(int audioId) const {
    // Takes no lock: the main thread is the one that changes the map, and these lookups run on it.
    auto found = _players.find(audioId);
    return found == _players.end() ? nullptr : found->second;
}

AudioPlayer* AudioEngineImpl::findReadyPlayer(int audioId) const {
    AudioPlayer* player = findPlayer(audioId);
    return player != nullptr && player->isReady() ? player : nullptr;
}

void AudioEngineImpl::setVolume(int audioId, float volume) {
    AudioPlayer* player = findPlayer(audioId);
    if (player == nullptr) return;
    player->setVolume(volume);
    // Until the player is ready the volume is just kept in it for the start.
    if (!player->isReady()) return;
    alSourcef(player->getSource(), AL_GAIN, volume);
    logAlError(484, "%s: audio id = %d, error = %x\n", "void kite::AudioEngineImpl::setVolume(int, float)", audioId);
}

void AudioEngineImpl::setLoop(int audioId, bool loop) {
    AudioPlayer* player = findPlayer(audioId);
    if (player == nullptr) return;
    if (!player->isReady() || player->isStreaming()) {
        // Before the start the flag is only kept; a stream wraps by it itself.
        player->setLoop(loop);
        return;
    }
    player->setLoop(loop);
    // A sound held whole in its buffer is repeated by OpenAL itself.
    alSourcei(player->getSource(), AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    logAlError(508, "%s: audio id = %d, error = %x\n", "void kite::AudioEngineImpl::setLoop(int, bool)", audioId);
}

bool AudioEngineImpl::pause(int audioId) {
    return changeSource(audioId, alSourcePause, 528, "bool kite::AudioEngineImpl::pause(int)");
}

bool AudioEngineImpl::resume(int audioId) {
    // Playing a paused source goes on from where it was paused.
    return changeSource(audioId, alSourcePlay, 545, "bool kite::AudioEngineImpl::resume(int)");
}

bool AudioEngineImpl::changeSource(int audioId, void (*change)(ALuint), int line, const char* signature) {
    AudioPlayer* player = findPlayer(audioId);
    if (player == nullptr) return false;
    // Drops an older error, so the result below tells only whether this change worked.
    alGetError();
    change(player->getSource());
    ALenum error = alGetError();
    if (error == AL_NO_ERROR) return true;
    audioLog('E', kModule, line, "%s: audio id = %d, error = %x\n", signature, audioId, static_cast<unsigned>(error));
    return false;
}

void AudioEngineImpl::stop(int audioId) {
    AudioPlayer* player = findPlayer(audioId);
    if (player == nullptr) return;
    player->destroy();
    // Runs the update at once instead of waiting for the next tick, so the source can be free
    // again when stop returns.
    update(0.0f);
}

void AudioEngineImpl::stopAll() {
    for (auto& entry : _players) entry.second->destroy();
    update(0.0f);
}

float AudioEngineImpl::getDuration(int audioId) {
    AudioPlayer* player = findReadyPlayer(audioId);
    return player == nullptr ? AudioEngine::TIME_UNKNOWN : player->getAudioCache()->getDuration();
}

float AudioEngineImpl::getDurationFromFile(const std::string& filePath) {
    auto found = _caches.find(filePath);
    if (found != _caches.end()) return found->second.getDuration();
    // Starts the load, so that a later call can find the duration in the cache.
    preload(filePath, nullptr);
    return AudioEngine::TIME_UNKNOWN;
}

float AudioEngineImpl::getCurrentTime(int audioId) {
    AudioPlayer* player = findReadyPlayer(audioId);
    if (player == nullptr) return 0.0f;
    // For a stream the source's offset covers only the buffers now in its queue, so the player
    // keeps the time in the file.
    if (player->isStreaming()) return player->getTime();
    float seconds = 0.0f;
    alGetError();
    alGetSourcef(player->getSource(), AL_SEC_OFFSET, &seconds);
    ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        audioLog('E', kModule, 613, "%s, audio id:%d,error code:%x\n", "float kite::AudioEngineImpl::getCurrentTime(int)",
                 audioId, static_cast<unsigned>(error));
    }
    return seconds;
}

bool AudioEngineImpl::setCurrentTime(int audioId, float seconds) {
    AudioPlayer* player = findReadyPlayer(audioId);
    if (player == nullptr) return false;
    if (player->isStreaming()) return player->setTime(seconds);
    const AudioCache* cache = player->getAudioCache();
    // While the file is still being read, a target past the frames read so far is refused. At
    // 44100 Hz with 88200 of 441000 frames read, 1.5 s is frame 66150 and passes, while 3 s is
    // frame 132300 and fails.
    if (cache->getFramesRead() != cache->getTotalFrames() &&
        seconds * static_cast<float>(cache->getSampleRate()) > static_cast<float>(cache->getFramesRead())) {
        audioLog('E', kModule, 641, "%s: audio id = %d\n", "bool kite::AudioEngineImpl::setCurrentTime(int, float)",
                 audioId);
        return false;
    }
    alGetError();
    alSourcef(player->getSource(), AL_SEC_OFFSET, seconds);
    logAlError(649, "%s: audio id = %d, error = %x\n", "bool kite::AudioEngineImpl::setCurrentTime(int, float)",
               audioId);
    return true;
}

void AudioEngineImpl::setFinishCallback(int audioId, const FinishCallback& callback) {
    AudioPlayer* player = findPlayer(audioId);
    if (player != nullptr) player->setFinishCallback(callback);
}

// Players hold plain pointers to the cache, so the caller has to stop the file's sounds first, as
// AudioEngine::uncache does.
void AudioEngineImpl::uncache(const std::string& filePath) { _caches.erase(filePath); }

void AudioEngineImpl::uncacheAll() { _caches.clear(); }

bool AudioEngineImpl::discardIfDone(int audioId, AudioPlayer* player, const std::shared_ptr<Scheduler>& scheduler) {
    // Removal takes precedence over finishing, so a sound that was stopped gets no finish
    // callback.
    const bool removed = player->isPendingRemoval();
    // A stream counts as ended only once its feeder queued the file's last chunk; one
    // that merely ran dry is restarted by its feeder.
    const bool finished = !removed && player->isFinished();
    if (!removed && !finished) return false;
    AudioPlayer::FinishCallback callback;
    std::string filePath;
    if (finished && player->getFinishCallback()) {
        callback = player->getFinishCallback();
        // Read before removeAudioId erases the record that knows the path.
        filePath = AudioEngine::filePathOf(audioId);
    }
    AudioEngine::removeAudioId(audioId);
    {
        std::lock_guard<std::mutex> lock(_playersMutex);
        // Out of the map before it is deleted, and under the lock, so a notification can't reach a
        // deleted player.
        _players.erase(audioId);
    }
    if (scheduler != nullptr && callback) {
        // Posted rather than called here, so a callback that starts or stops sounds doesn't change
        // the players in the middle of this walk.
        postToMainThread([callback, audioId, filePath] { callback(audioId, filePath); });
    }
    const ALuint source = player->getSource();
    delete player;
    // Offered again only after the player that used it is gone, so two players don't share a
    // source.
    _freeSources.push_back(source);
    return true;
}

void AudioEngineImpl::update(float) {
    auto scheduler = _scheduler.lock();
    // Ids in map order; the walk erases, so it runs over a copy of the keys.
    std::vector<std::pair<int, AudioPlayer*>> players(_players.begin(), _players.end());
    for (const auto& entry : players) discardIfDone(entry.first, entry.second, scheduler);
    if (!_players.empty()) return;
    // Tells play2d to schedule the update again with the next sound.
    _needsSchedule = true;
    if (scheduler != nullptr) scheduler->unschedule(UPDATE_KEY, this);
}

void AudioEngineImpl::onSourceNotification(ALuint source, ALuint notification, void*) {
    if (notification != AL_BUFFERS_PROCESSED || s_currentEngine == nullptr) return;
    std::lock_guard<std::mutex> lock(s_currentEngine->_playersMutex);
    for (auto& entry : s_currentEngine->_players) {
        // OpenAL names only the source, so its player is searched for. Only streams have a feeder
        // to wake for refilling, and the lock keeps the player from being deleted meanwhile.
        if (entry.second->getSource() == source && entry.second->isStreaming()) entry.second->wakeFeedThread();
    }
}

}  // namespace kite
