/*
 * Plays one sound on one OpenAL source, either from the cache's single buffer or as a stream. For
 * a stream, play2d queues three cached chunks, starts the source and then a thread that decodes
 * the rest of the file into buffers the source has finished with. Control calls reach that thread
 * through atomic flags, and a condition variable cuts its waits short. destroy waits for loading,
 * then for a running play2d, then for the thread, and only then stops the source.
 */
#include "audio/AudioPlayer.h"

#include <AL/al.h>

#include <chrono>
#include <system_error>

#include "audio/AudioCache.h"
#include "audio/AudioDecoder.h"
#include "audio/AudioLog.h"

namespace kite {

namespace {

constexpr const char* kModule = "AudioPlayer";
constexpr const char* kPlaySignature = "bool kite::AudioPlayer::play2d()";
// Added to the time estimate at each refill, so a stream's reported time moves in steps of 0.1 s.
constexpr float kChunkSeconds = 0.1f;
constexpr auto kFeedWait = std::chrono::milliseconds(75);
constexpr auto kDestroyPoll = std::chrono::milliseconds(5);

}  // namespace

// destroy must come first: it detaches the buffers from the source, and OpenAL refuses to delete
// buffers still attached.
AudioPlayer::~AudioPlayer() {
    destroy();
    if (_streaming) alDeleteBuffers(QUEUE_BUFFER_COUNT, _queueBuffers);
}

bool AudioPlayer::play2d() {
    std::lock_guard<std::mutex> playLock(_playMutex);
    if (_audioCache == nullptr || _audioCache->getState() != AudioCache::State::READY) {
        audioLog('E', kModule, 157, "alBuffer isn't ready for play!");
        return fail();
    }
    // The source may have played another sound before, so its settings are reset. A stream keeps
    // AL_LOOPING off because a looping source never reports buffers as processed; its loop is made
    // in refillOne.
    alSourcei(_alSource, AL_BUFFER, 0);
    alSourcef(_alSource, AL_PITCH, 1.0f);
    alSourcef(_alSource, AL_GAIN, _volume);
    alSourcei(_alSource, AL_LOOPING, AL_FALSE);
    if (_audioCache->getQueueBufferFrames() != 0) {
        if (!queueCacheChunks()) return fail();
    } else if (_loop) {
        alSourcei(_alSource, AL_LOOPING, AL_TRUE);
    }
    {
        std::lock_guard<std::mutex> feedLock(_feedMutex);
        // Catches a destroy that came during loading. One that comes later waits on _playMutex and
        // then stops the source started here.
        if (_destroyed) return fail();
        if (_streaming) {
            alSourceQueueBuffers(_alSource, QUEUE_BUFFER_COUNT, _queueBuffers);
            alSourcePlay(_alSource);
            // The cached chunks already play while the feeding thread starts, so its start
            // does not delay the sound.
            if (!startFeedThread()) {
                alSourceStop(_alSource);
                alSourcei(_alSource, AL_BUFFER, 0);
                return fail();
            }
        } else {
            alSourcei(_alSource, AL_BUFFER, static_cast<ALint>(_audioCache->getAlBuffer()));
            alSourcePlay(_alSource);
        }
    }
    ALenum error = alGetError();
    // A feeding thread started above is not ended here; destroy does that.
    if (error != AL_NO_ERROR) {
        audioLog('E', kModule, 217, "%s:alSourcePlay error code:%x\n", kPlaySignature, static_cast<unsigned>(error));
        return fail();
    }
    // Set last, because isFinished must not take a reused source, still stopped from its previous
    // sound, for one that has ended.
    _ready = true;
    return true;
}

bool AudioPlayer::fail() {
    _pendingRemoval = true;
    return false;
}

bool AudioPlayer::queueCacheChunks() {
    // Clears any older error, so the check below sees only alGenBuffers.
    alGetError();
    alGenBuffers(QUEUE_BUFFER_COUNT, _queueBuffers);
    ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        audioLog('E', kModule, 188, "%s:alGenBuffers error code:%x\n", kPlaySignature, static_cast<unsigned>(error));
        return false;
    }
    for (uint32_t i = 0; i < QUEUE_BUFFER_COUNT; ++i) {
        alBufferData(_queueBuffers[i], _audioCache->getFormat(), _audioCache->getQueueBuffer(i),
                     static_cast<ALsizei>(_audioCache->getQueueBufferSize(i)), _audioCache->getSampleRate());
    }
    // Set only once the buffers exist, since the destructor deletes them by this flag.
    _streaming = true;
    return true;
}

bool AudioPlayer::startFeedThread() {
    // The cache's chunks hold frames 0 to 3 × chunk − 1, so feeding goes on right after.
    uint32_t startFrame = QUEUE_BUFFER_COUNT * _audioCache->getQueueBufferFrames();
    try {
        _feedThread = std::make_unique<std::thread>(&AudioPlayer::feedBuffers, this, startFrame);
    } catch (const std::system_error& error) {
        // Out of threads: this one sound fails, the game goes on.
        audioLog('E', kModule, 206, "%s:feeding thread could not start: %s\n", kPlaySignature, error.what());
        return false;
    }
    return true;
}

void AudioPlayer::feedBuffers(uint32_t startFrame) {
    AudioDecoder decoder;
    // If the file does not open, the thread exits at once and the sound ends after the cached
    // chunks.
    if (decoder.open(_audioCache->getFullPath().c_str())) {
        std::vector<char> chunk(static_cast<size_t>(_audioCache->getQueueBufferFrames()) * decoder.getBytesPerFrame());
        if (startFrame != 0) decoder.seek(startFrame);
        while (!_destroyed) {
            bool ended = feedOnce(decoder, chunk);
            std::unique_lock<std::mutex> lock(_feedMutex);
            if (_destroyed || ended) break;
            // A wake during the pass skips the wait; otherwise the next pass comes after 75 ms at
            // most.
            if (!_wakeRequested) _feedCondition.wait_for(lock, kFeedWait);
            _wakeRequested = false;
        }
    }
    decoder.close();
    _feedThreadExited = true;
}

bool AudioPlayer::feedOnce(AudioDecoder& decoder, std::vector<char>& chunk) {
    int state = sourceState();
    if (state == AL_STOPPED) return restartAfterRunningDry(decoder, chunk, 0, false);
    if (state != AL_PLAYING) return false;  // paused, or not started yet
    int processed = sourceCount(AL_BUFFERS_PROCESSED);
    int refilled = 0;
    bool ended = false;
    while (refilled < processed) {
        if (!refillOne(decoder, chunk)) {
            ended = true;
            break;
        }
        ++refilled;
    }
    // It may have run dry just before the new buffers were queued: then they were never
    // played, and the source waits stopped for a start.
    if (refilled > 0 && sourceState() == AL_STOPPED) return restartAfterRunningDry(decoder, chunk, refilled, ended);
    return ended;
}

bool AudioPlayer::refillOne(AudioDecoder& decoder, std::vector<char>& chunk) {
    // Comes before the read, because it carries out a pending seek.
    advanceTime(decoder);
    uint32_t frames = _audioCache->getQueueBufferFrames();
    uint32_t got = decoder.readPadded(frames, chunk.data());
    // The loop flag is read only at the end of the file. If the read from frame 0 also gives
    // nothing, even a looping stream ends.
    if (got == 0 && _loop) {
        decoder.seek(0);
        got = decoder.readPadded(frames, chunk.data());
    }
    if (got == 0) {
        // The estimate runs on whole chunks; at the end of the file it is the end.
        _currentTime = _audioCache->getDuration();
        return false;
    }
    ALuint buffer = 0;
    // Unqueued only after a successful read, so at the end of the file the processed buffer is
    // still queued.
    alSourceUnqueueBuffers(_alSource, 1, &buffer);
    alBufferData(buffer, _audioCache->getFormat(), chunk.data(), static_cast<ALsizei>(got * decoder.getBytesPerFrame()),
                 static_cast<ALsizei>(decoder.getSampleRate()));
    alSourceQueueBuffers(_alSource, 1, &buffer);
    return true;
}

bool AudioPlayer::restartAfterRunningDry(AudioDecoder& decoder, std::vector<char>& chunk, int fresh, bool ended) {
    // A stopped source counts every queued buffer as processed; the played ones are
    // the oldest, at the front of the queue.
    int played = sourceCount(AL_BUFFERS_QUEUED) - fresh;
    // Played buffers without new data must leave the queue, or the restart would play them again.
    // With three played and one chunk left, the first is refilled, two are removed and one plays.
    for (int i = 0; i < played; ++i) {
        if (!ended && refillOne(decoder, chunk)) continue;
        ended = true;
        ALuint buffer = 0;
        alSourceUnqueueBuffers(_alSource, 1, &buffer);
    }
    if (sourceCount(AL_BUFFERS_QUEUED) > 0) alSourcePlay(_alSource);
    return ended;
}

void AudioPlayer::advanceTime(AudioDecoder& decoder) {
    // The exchange clears the request before the time is read, so a later setTime raises a new
    // one. A seek to 2.5 s at 44100 Hz goes to frame 110250.
    if (_seekPending.exchange(false)) {
        decoder.seek(static_cast<uint32_t>(_currentTime * static_cast<float>(decoder.getSampleRate())));
        return;
    }
    float duration = _audioCache->getDuration();
    float time = _currentTime + kChunkSeconds;
    // With a duration of 10 s, 9.95 + 0.1 passes the end: a loop goes back to 0, otherwise the
    // time stays at 10.
    if (time > duration) time = _loop ? 0.0f : duration;
    _currentTime = time;
}

int AudioPlayer::sourceState() const { return sourceCount(AL_SOURCE_STATE); }

int AudioPlayer::sourceCount(int property) const {
    ALint value = 0;
    alGetSourcei(_alSource, property, &value);
    return value;
}

void AudioPlayer::wakeFeedThread() {
    _wakeRequested = true;
    _feedCondition.notify_all();
}

bool AudioPlayer::setLoop(bool loop) {
    if (_destroyed) return false;
    // This leaves AL_LOOPING of a source already playing as it is.
    _loop = loop;
    return true;
}

bool AudioPlayer::setTime(float seconds) {
    if (_destroyed || _audioCache == nullptr) return false;
    if (seconds < 0.0f || seconds >= _audioCache->getDuration()) return false;
    // The time is stored before the flag, so a thread that sees the flag reads the new time.
    _currentTime = seconds;
    _seekPending = true;
    return true;
}

bool AudioPlayer::isFinished() const {
    if (!_ready || sourceState() != AL_STOPPED) return false;
    return !_streaming || _feedThreadExited;
}

void AudioPlayer::destroy() {
    // The destructor calls this again, and the exchange makes every call after the first return at
    // once.
    if (_destroyed.exchange(true)) return;
    // A cache whose loader has not begun cannot start this player any more: play2d
    // finds it destroyed.
    bool loaderBegan = _audioCache != nullptr && _audioCache->getState() != AudioCache::State::INITIAL;
    if (loaderBegan) {
        while (!_audioCache->isLoadingFinished()) std::this_thread::sleep_for(kDestroyPoll);
        { std::lock_guard<std::mutex> waitForPlay(_playMutex); }
        if (_streaming && _feedThread != nullptr) {
            while (!_feedThreadExited) {
                // Repeated, because a notification sent while the thread is decoding reaches no
                // waiter.
                _feedCondition.notify_one();
                std::this_thread::sleep_for(kDestroyPoll);
            }
            if (_feedThread->joinable()) _feedThread->join();
            _feedThread.reset();
        }
    }
    alSourceStop(_alSource);
    // Buffer 0 releases the whole queue, which frees the buffers for deletion.
    alSourcei(_alSource, AL_BUFFER, 0);
    _pendingRemoval = true;
    _ready = false;
}

}  // namespace kite
