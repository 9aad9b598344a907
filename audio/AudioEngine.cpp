/*
 * Keeps the books on playing sounds and leaves the sound itself to AudioEngineImpl. play2d checks
 * the file and the limits, gets an id from the engine and records it by id, by file path and, if a
 * profile applies, in that profile's list. A sound that ends must leave all of these, or it would
 * go on counting against the limits; the engine calls removeAudioId for those it discards. Calls
 * that name an id look up its record first and fall back to a default answer or do nothing without
 * one. lazyInit builds the engine on demand, and end takes it down so that a later call can build
 * a new one.
 */
#include "audio/AudioEngine.h"

#include <algorithm>
#include <chrono>
#include <new>

#include "audio/AudioEngineImpl.h"
#include "audio/AudioWorkerPool.h"
#include "foundation/Log.h"
#include "foundation/files/FileUtils.h"
#include "platform/EventDispatcher.h"

namespace kite {

namespace {

// Both the starting limit and the highest value setMaxAudioInstance accepts.
constexpr int kHardInstanceLimit = 24;
// In seconds; a delay or a last play time no greater than this counts as not set.
constexpr double kTimePrecision = 0.0001;
constexpr int kWorkerThreads = 4;

// Seconds on a clock that never steps back: the minimum delay between two starts must
// not be defeated or stretched by a change of the wall clock.
double monotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The argument order matters for a NaN: std::max then returns its first argument, so the volume
// becomes 0 instead of staying NaN.
float clampVolume(float volume) { return std::min(1.0f, std::max(0.0f, volume)); }

}  // namespace

AudioEngineImpl* AudioEngine::_engineImpl = nullptr;
AudioWorkerPool* AudioEngine::_workerPool = nullptr;
std::unordered_map<int, AudioEngine::AudioInstanceInfo> AudioEngine::_instanceInfos;
// The `filePath` of each record points at a key in this map. Keys keep their address when the map
// grows, but an entry may be erased only together with the records that point at it.
std::unordered_map<std::string, std::list<int>> AudioEngine::_fileInstanceIds;
// Records hold pointers to these values, which stay put when the map grows; entries are not
// erased, even by end.
std::unordered_map<std::string, AudioEngine::ProfileUsage> AudioEngine::_namedProfiles;
AudioEngine::ProfileUsage* AudioEngine::_defaultProfileUsage = nullptr;
// Ids paused by the pause event and not by the game, to be resumed by the resume event.
std::vector<int> AudioEngine::_interruptedIds;
int AudioEngine::_maxAudioInstances = kHardInstanceLimit;
bool AudioEngine::_enabled = true;
uint32_t AudioEngine::_pauseListenerId = 0;
uint32_t AudioEngine::_resumeListenerId = 0;
AudioEngine::ProfileFreedListener AudioEngine::_profileFreedListener;

bool AudioEngine::lazyInit() {
    if (_engineImpl == nullptr) {
        _engineImpl = new (std::nothrow) AudioEngineImpl();
        // A half-made engine is deleted, so the next call starts over instead of using it.
        if (_engineImpl == nullptr || !_engineImpl->init()) {
            delete _engineImpl;
            _engineImpl = nullptr;
            return false;
        }
        _pauseListenerId = EventDispatcher::addCustomEventListener(EventDispatcher::EVENT_ON_PAUSE, onPauseEvent);
        _resumeListenerId = EventDispatcher::addCustomEventListener(EventDispatcher::EVENT_ON_RESUME, onResumeEvent);
    }
    if (_engineImpl != nullptr && _workerPool == nullptr) {
        _workerPool = new (std::nothrow) AudioWorkerPool(kWorkerThreads);
    }
    return true;
}

AudioEngine::AudioInstanceInfo* AudioEngine::findInfo(int audioId) {
    auto found = _instanceInfos.find(audioId);
    return found == _instanceInfos.end() ? nullptr : &found->second;
}

AudioEngine::ProfileUsage* AudioEngine::chooseProfileUsage(const AudioProfile* profile) {
    ProfileUsage* usage = _defaultProfileUsage;
    // The default profile is recognised by its address; any other is found by name and its
    // settings are copied in. Two profile objects with the same name therefore share one count,
    // and the settings passed last apply. Without a profile the default one is used, or no profile
    // limits at all if it was never asked for.
    if (profile != nullptr && (usage == nullptr || profile != &usage->profile)) {
        usage = &_namedProfiles[profile->name];
        usage->profile.name = profile->name;
        usage->profile.maxInstances = profile->maxInstances;
        usage->profile.minDelay = profile->minDelay;
    }
    return usage;
}

bool AudioEngine::admits(const std::string& filePath, ProfileUsage* usage, double now) {
    // Sounds that are still loading or paused have a record too and count here.
    if (static_cast<int>(_instanceInfos.size()) >= _maxAudioInstances) {
        log("Fail to play %s cause by limited max instance of AudioEngine", filePath.c_str());
        return false;
    }
    if (usage == nullptr) return true;
    const AudioProfile& profile = usage->profile;
    // A maxInstances of 0 means no limit.
    if (profile.maxInstances != 0 && usage->audioIds.size() >= profile.maxInstances) {
        log("Fail to play %s cause by limited max instance of AudioProfile", filePath.c_str());
        return false;
    }
    // With a minDelay of 0.5 and a last start at 10.0, a play at 10.3 or exactly 10.5 is refused
    // and one at 10.6 goes through. A profile that has not played yet has a last start of 0 and
    // skips the check.
    if (profile.minDelay > kTimePrecision && usage->lastPlayTime > kTimePrecision &&
        now - usage->lastPlayTime <= profile.minDelay) {
        log("Fail to play %s cause by limited minimum delay", filePath.c_str());
        return false;
    }
    return true;
}

int AudioEngine::play2d(const std::string& filePath, bool loop, float volume, const AudioProfile* profile) {
    if (!_enabled || !lazyInit()) return INVALID_AUDIO_ID;
    if (!FileUtils::getInstance()->isFileExist(filePath)) return INVALID_AUDIO_ID;
    ProfileUsage* usage = chooseProfileUsage(profile);
    const double now = monotonicSeconds();
    if (!admits(filePath, usage, now)) return INVALID_AUDIO_ID;
    volume = clampVolume(volume);
    const int audioId = _engineImpl->play2d(filePath, loop, volume);
    if (audioId == INVALID_AUDIO_ID) return audioId;
    // For a file that already has an entry, emplace leaves it as it is, so the key that older
    // records point at stays the same.
    auto fileEntry = _fileInstanceIds.emplace(filePath, std::list<int>()).first;
    fileEntry->second.push_back(audioId);
    AudioInstanceInfo& info = _instanceInfos[audioId];
    info = AudioInstanceInfo();
    info.volume = volume;
    info.loop = loop;
    info.filePath = &fileEntry->first;
    if (usage != nullptr) {
        // Set only for an accepted play, so refused attempts don't prolong the delay.
        usage->lastPlayTime = now;
        usage->audioIds.push_back(audioId);
    }
    info.profileUsage = usage;
    return audioId;
}

void AudioEngine::setLoop(int audioId, bool loop) {
    AudioInstanceInfo* info = findInfo(audioId);
    if (info == nullptr || info->loop == loop) return;
    _engineImpl->setLoop(audioId, loop);
    info->loop = loop;
}

bool AudioEngine::isLoop(int audioId) {
    AudioInstanceInfo* info = findInfo(audioId);
    if (info != nullptr) return info->loop;
    log("AudioEngine::isLoop-->The audio instance %d is non-existent", audioId);
    return false;
}

void AudioEngine::setVolume(int audioId, float volume) {
    AudioInstanceInfo* info = findInfo(audioId);
    if (info == nullptr) return;
    volume = clampVolume(volume);
    // Compared after clamping: asking for 3.0 on a sound already at 1.0 ends here.
    if (info->volume == volume) return;
    _engineImpl->setVolume(audioId, volume);
    info->volume = volume;
}

float AudioEngine::getVolume(int audioId) {
    AudioInstanceInfo* info = findInfo(audioId);
    if (info != nullptr) return info->volume;
    log("AudioEngine::getVolume-->The audio instance %d is non-existent", audioId);
    return 0.0f;
}

void AudioEngine::pause(int audioId) {
    AudioInstanceInfo* info = findInfo(audioId);
    // Only a sound reported as started can be paused; one still INITIALIZING is left alone.
    if (info == nullptr || info->state != AudioState::PLAYING) return;
    _engineImpl->pause(audioId);
    info->state = AudioState::PAUSED;
}

void AudioEngine::pauseAll() {
    // pause changes records but erases none, so the loop can walk the map itself.
    for (auto& entry : _instanceInfos) pause(entry.first);
}

void AudioEngine::resume(int audioId) {
    AudioInstanceInfo* info = findInfo(audioId);
    if (info == nullptr || info->state != AudioState::PAUSED) return;
    _engineImpl->resume(audioId);
    info->state = AudioState::PLAYING;
}

void AudioEngine::resumeAll() {
    for (auto& entry : _instanceInfos) resume(entry.first);
}

void AudioEngine::stop(int audioId) {
    if (findInfo(audioId) == nullptr) return;
    _engineImpl->stop(audioId);
    // The engine's stop runs its update, which already calls removeAudioId for a player it
    // discards; this call then finds no record and returns.
    removeAudioId(audioId);
}

void AudioEngine::forgetInProfile(int audioId, ProfileUsage* usage) {
    if (usage != nullptr) usage->audioIds.remove(audioId);
}

void AudioEngine::removeAudioId(int audioId) {
    AudioInstanceInfo* info = findInfo(audioId);
    if (info == nullptr) return;
    forgetInProfile(audioId, info->profileUsage);
    if (info->filePath != nullptr) {
        // The file's entry stays even when its list becomes empty; uncache and stopAll erase it.
        // It has to be looked up before the record, which holds the path pointer, is erased.
        auto ids = _fileInstanceIds.find(*info->filePath);
        if (ids != _fileInstanceIds.end()) ids->second.remove(audioId);
    }
    _instanceInfos.erase(audioId);
}

void AudioEngine::stopAll() {
    if (_engineImpl == nullptr) return;
    _engineImpl->stopAll();
    // The engine has already removed the records of players it discarded; this covers the ones
    // left, before the maps are emptied.
    for (auto& entry : _instanceInfos) forgetInProfile(entry.first, entry.second.profileUsage);
    _fileInstanceIds.clear();
    _instanceInfos.clear();
}

void AudioEngine::uncache(const std::string& filePath) {
    auto found = _fileInstanceIds.find(filePath);
    if (found != _fileInstanceIds.end()) {
        // A copy: stopping the ids changes the list in the map.
        const std::list<int> ids = found->second;
        for (int audioId : ids) {
            _engineImpl->stop(audioId);
            AudioInstanceInfo* info = findInfo(audioId);
            // Stopping in the engine may have removed the record already.
            if (info == nullptr) continue;
            forgetInProfile(audioId, info->profileUsage);
            _instanceInfos.erase(audioId);
        }
        // Comes after the records are gone, because their `filePath` points at this entry's key.
        _fileInstanceIds.erase(filePath);
    }
    // The engine's players point at the cache, so it is dropped only after the sounds using it
    // were stopped.
    if (_engineImpl != nullptr) _engineImpl->uncache(filePath);
}

void AudioEngine::uncacheAll() {
    if (_engineImpl == nullptr) return;
    stopAll();
    _engineImpl->uncacheAll();
}

float AudioEngine::getDuration(int audioId) {
    AudioInstanceInfo* info = findInfo(audioId);
    if (info == nullptr || info->state == AudioState::INITIALIZING) return TIME_UNKNOWN;
    // An unknown duration is not kept as final: the engine is asked again on the next call.
    if (info->duration == TIME_UNKNOWN) info->duration = _engineImpl->getDuration(audioId);
    return info->duration;
}

float AudioEngine::getDurationFromFile(const std::string& filePath) {
    // For a file not loaded yet the engine starts the load and answers TIME_UNKNOWN, so the caller
    // has to ask again later.
    lazyInit();
    if (_engineImpl == nullptr) return TIME_UNKNOWN;
    return _engineImpl->getDurationFromFile(filePath);
}

float AudioEngine::getCurrentTime(int audioId) {
    AudioInstanceInfo* info = findInfo(audioId);
    if (info == nullptr || info->state == AudioState::INITIALIZING) return 0.0f;
    return _engineImpl->getCurrentTime(audioId);
}

bool AudioEngine::setCurrentTime(int audioId, float seconds) {
    AudioInstanceInfo* info = findInfo(audioId);
    if (info == nullptr || info->state == AudioState::INITIALIZING) return false;
    return _engineImpl->setCurrentTime(audioId, seconds);
}

int AudioEngine::getState(int audioId) {
    AudioInstanceInfo* info = findInfo(audioId);
    // A sound that finished or was stopped has no record and so reads as ERROR.
    return static_cast<int>(info == nullptr ? AudioState::ERROR : info->state);
}

void AudioEngine::setFinishCallback(int audioId, const FinishCallback& callback) {
    if (findInfo(audioId) == nullptr) return;
    _engineImpl->setFinishCallback(audioId, callback);
}

bool AudioEngine::setMaxAudioInstance(int maxInstances) {
    // Accepts 1 to 24. Lowering the limit stops nothing that plays; it only refuses new sounds
    // until enough have ended.
    if (maxInstances < 1 || maxInstances > kHardInstanceLimit) return false;
    _maxAudioInstances = maxInstances;
    return true;
}

AudioProfile* AudioEngine::getProfile(int audioId) {
    AudioInstanceInfo* info = findInfo(audioId);
    if (info == nullptr || info->profileUsage == nullptr) return nullptr;
    return &info->profileUsage->profile;
}

AudioProfile* AudioEngine::getProfile(const std::string& profileName) {
    auto found = _namedProfiles.find(profileName);
    return found == _namedProfiles.end() ? nullptr : &found->second.profile;
}

AudioProfile* AudioEngine::getDefaultProfile() {
    // Made on first request. The pointer leads to the live settings, so changes to it apply to the
    // next play that passes no profile.
    if (_defaultProfileUsage == nullptr) _defaultProfileUsage = new ProfileUsage();
    return &_defaultProfileUsage->profile;
}

void AudioEngine::preload(const std::string& filePath, const LoadCallback& callback) {
    if (!_enabled) {
        if (callback) callback(false);
        return;
    }
    // Without a sound device nothing can load, and a game may wait for the answer.
    if (!lazyInit()) {
        if (callback) callback(false);
        return;
    }
    if (!FileUtils::getInstance()->isFileExist(filePath)) {
        if (callback) callback(false);
        return;
    }
    _engineImpl->preload(filePath, callback);
}

void AudioEngine::setEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    if (!enabled) stopAll();
}

void AudioEngine::addWorkerTask(const std::function<void()>& task) {
    lazyInit();
    if (_engineImpl != nullptr && _workerPool != nullptr) _workerPool->addTask(task);
}

void AudioEngine::onPlayerStarted(int audioId) {
    AudioInstanceInfo* info = findInfo(audioId);
    // A sound stopped before this report arrived has no record, and the report is dropped.
    if (info != nullptr) info->state = AudioState::PLAYING;
}

std::string AudioEngine::filePathOf(int audioId) {
    AudioInstanceInfo* info = findInfo(audioId);
    return info == nullptr || info->filePath == nullptr ? std::string() : *info->filePath;
}

void AudioEngine::onPauseEvent(const CustomEvent&) {
    for (auto& entry : _instanceInfos) {
        // Sounds the game paused itself are passed over, so coming back doesn't start them. The
        // state of the others stays PLAYING, and the resume event goes by the id list instead.
        if (entry.second.state != AudioState::PLAYING) continue;
        _engineImpl->pause(entry.first);
        _interruptedIds.push_back(entry.first);
    }
}

void AudioEngine::onResumeEvent(const CustomEvent&) {
    // Ids whose sound was stopped in the meantime have no player any more, and the engine ignores
    // them.
    for (int audioId : _interruptedIds) _engineImpl->resume(audioId);
    _interruptedIds.clear();
}

void AudioEngine::end() {
    stopAll();
    // The next engine counts its ids from 0 again: none of these may be resumed in it.
    _interruptedIds.clear();
    // The pool goes before the engine, because its tasks load caches that the engine owns.
    delete _workerPool;
    _workerPool = nullptr;
    delete _engineImpl;
    _engineImpl = nullptr;
    if (_defaultProfileUsage != nullptr) {
        // Whoever handed the profile out lets go of it before it is freed.
        if (_profileFreedListener) _profileFreedListener(&_defaultProfileUsage->profile);
        delete _defaultProfileUsage;
        _defaultProfileUsage = nullptr;
    }
    // An id of 0 stands for no listener. Both are removed here, since the handlers use the engine
    // just deleted and the next lazyInit registers them again.
    if (_pauseListenerId != 0) {
        EventDispatcher::removeCustomEventListener(EventDispatcher::EVENT_ON_PAUSE, _pauseListenerId);
        _pauseListenerId = 0;
    }
    if (_resumeListenerId != 0) {
        EventDispatcher::removeCustomEventListener(EventDispatcher::EVENT_ON_RESUME, _resumeListenerId);
        _resumeListenerId = 0;
    }
}

}  // namespace kite
