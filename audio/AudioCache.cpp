/*
 * Loads one audio file on a worker thread and tells waiting players and listeners when that has
 * ended. readDataTask opens the decoder, load() picks one whole OpenAL buffer or three queue
 * chunks, and finishLoading settles the state. Play callbacks queued during the load run on the
 * loading thread, while queued load callbacks are posted to the scheduler. The loader holds
 * _loadMutex throughout, and the shared destroyed flag can outlive the cache, so late tasks test
 * it without touching freed memory.
 */
#include "audio/AudioCache.h"

#include <AL/al.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "audio/AudioDecoder.h"
#include "audio/AudioLog.h"
#include "foundation/Scheduler.h"

namespace kite {

namespace {

constexpr const char* kModule = "AudioCache";
constexpr uint64_t kWholeFileLimit = 0x100000;
constexpr float kChunkSeconds = 0.1f;
constexpr auto kDestroyPoll = std::chrono::milliseconds(5);

std::atomic<uint32_t> nextCacheId{1};

// Lives as long as the last copy of the loading task: a task the pool drops unrun still
// tells the cache, so its destructor does not wait for a loader that will never come.
struct LoadingTicket {
    LoadingTicket(AudioCache* cache, std::function<void()> skip) : cache(cache), skip(std::move(skip)) {}
    ~LoadingTicket() {
        if (!ran) skip();
    }
    AudioCache* cache;
    std::function<void()> skip;
    bool ran = false;
};

}  // namespace

AudioCache::AudioCache() : _destroyedFlag(std::make_shared<std::atomic<bool>>(false)), _id(nextCacheId++) {}

// Raising the flag first makes a task that has not started decline and cuts decodeWhole short. The
// wait ends when the loader has finished or its ticket was skipped; with no task created there is
// no wait.
AudioCache::~AudioCache() {
    *_destroyedFlag = true;
    while (_hasLoadingTask && !_loadingFinished && !_skipLoading) std::this_thread::sleep_for(kDestroyPoll);
    // _loadingFinished is set while the loader still holds this mutex, so taking it waits until
    // readDataTask has left.
    std::lock_guard<std::mutex> lock(_loadMutex);
    if (getState() == State::READY) {
        // A streamed file is ready without an AL buffer, hence the alIsBuffer test; a failed load
        // has already given its buffer back.
        if (alIsBuffer(_alBuffer)) alDeleteBuffers(1, &_alBuffer);
        _alBuffer = INVALID_AL_BUFFER;
    } else {
        audioLog('W', kModule, 143, "AudioCache (%p), id=%u, buffer isn't ready, state=%d\n",
                 static_cast<void*>(this), _id, static_cast<int>(getState()));
    }
    if (_queBufferFrames != 0) {
        for (char*& chunk : _queBuffers) {
            free(chunk);
            chunk = nullptr;
        }
    }
}

std::function<void()> AudioCache::createLoadingTask() {
    _hasLoadingTask = true;
    auto ticket = std::make_shared<LoadingTicket>(this, [this] { markSkipped(); });
    std::shared_ptr<std::atomic<bool>> destroyed = _destroyedFlag;
    uint32_t id = _id;
    return [ticket, destroyed, id] {
        // Set before anything else, so the ticket's own end, perhaps after the cache is gone, does
        // not call skip.
        ticket->ran = true;
        if (*destroyed) {
            ticket->skip();
            return;
        }
        ticket->cache->readDataTask(id);
    };
}

void AudioCache::readDataTask(uint32_t /*selfId*/) {
    std::lock_guard<std::mutex> lock(_loadMutex);
    _state = State::LOADING;
    AudioDecoder decoder;
    if (decoder.open(_fullPath.c_str())) load(decoder);
    finishLoading(decoder);
}

void AudioCache::load(AudioDecoder& decoder) {
    uint32_t totalFrames = decoder.getTotalFrames();
    _sampleRate = static_cast<int>(decoder.getSampleRate());
    _format = decoder.getChannelCount() > 1 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    _duration = static_cast<float>(totalFrames) / static_cast<float>(_sampleRate);
    _totalFrames = totalFrames;
    // Multiplied in 64 bits: 1073741824 frames of 4 bytes would wrap to 0 in 32 bits and pass as a
    // short file.
    if (static_cast<uint64_t>(totalFrames) * decoder.getBytesPerFrame() <= kWholeFileLimit) {
        loadWhole(decoder);
    } else {
        loadChunks(decoder);
    }
}

// Looks past the announced end before decoding: seek there, collect what follows, rewind. step is
// 0.3 seconds of frames, or the whole file if that is shorter: 13230 at 44100 Hz.
void AudioCache::loadWhole(AudioDecoder& decoder) {
    uint32_t announced = _totalFrames;
    auto step = static_cast<uint32_t>(
        std::min(static_cast<float>(announced), static_cast<float>(_sampleRate) * kChunkSeconds * 3));
    if (!decoder.seek(announced)) {
        audioLog('E', kModule, 191,
                 "(!decoder.seek(totalFrames)) failed, message: AudioDecoder::seek(%u) error\n", announced);
        return;
    }
    std::vector<char> extra;
    bool fitsWhole = collectFramesPastEnd(decoder, std::max(step, 1u), extra);
    if (!decoder.seek(0)) {
        audioLog('E', kModule, 223, "(!decoder.seek(0)) failed, message: AudioDecoder::seek(0) failed!");
        return;
    }
    if (!fitsWhole) {
        // The header understated the length past the whole-file limit: stream it instead
        // of growing the buffer with whatever the file holds.
        loadChunks(decoder);
        return;
    }
    decodeWhole(decoder, step, extra);
}

// With 4-byte frames and 262000 announced, 144 more fit under the limit: finding 100 keeps them,
// finding 200 returns false and the caller drops extra.
bool AudioCache::collectFramesPastEnd(AudioDecoder& decoder, uint32_t step, std::vector<char>& extra) {
    uint32_t bytesPerFrame = decoder.getBytesPerFrame();
    std::vector<char> piece(static_cast<size_t>(step) * bytesPerFrame);
    uint64_t limitFrames = kWholeFileLimit / bytesPerFrame;
    uint64_t frames = _totalFrames;
    for (;;) {
        uint32_t got = decoder.read(step, piece.data());
        if (got == 0) return true;
        frames += got;
        if (frames > limitFrames) return false;
        extra.insert(extra.end(), piece.begin(), piece.begin() + static_cast<ptrdiff_t>(got) * bytesPerFrame);
    }
}

// Fills one buffer with the announced frames followed by those in extra. An early return leaves
// the state at LOADING; finishLoading then frees the buffer and turns the state into FAILED.
void AudioCache::decodeWhole(AudioDecoder& decoder, uint32_t step, const std::vector<char>& extra) {
    uint32_t bytesPerFrame = decoder.getBytesPerFrame();
    uint32_t announced = _totalFrames;
    auto extraFrames = static_cast<uint32_t>(extra.size() / bytesPerFrame);
    _totalFrames = announced + extraFrames;
    size_t bytes = static_cast<size_t>(_totalFrames) * bytesPerFrame;
    _pcmBuffer = static_cast<char*>(calloc(bytes, 1));
    if (_pcmBuffer == nullptr) return;
    if (!extra.empty()) memcpy(_pcmBuffer + static_cast<size_t>(announced) * bytesPerFrame, extra.data(), extra.size());
    if (isDestroyed()) return;
    uint32_t remaining = _totalFrames;
    uint32_t got = decoder.readPadded(std::min(step, remaining), _pcmBuffer);
    _framesRead += got;
    remaining -= got;
    if (isDestroyed()) return;
    while (_framesRead < announced) {
        // remaining counts the extra frames too, so the third bound keeps the decoder off the tail
        // copied in above. With 30000 announced, 500 extra and 26460 read, remaining is 4040 but
        // 3540 are asked for.
        uint32_t count = std::min({step, remaining, announced - _framesRead});
        got = decoder.read(count, _pcmBuffer + static_cast<size_t>(_framesRead) * bytesPerFrame);
        if (got == 0) break;
        _framesRead += got;
        remaining -= got;
        if (isDestroyed()) break;
    }
    if (_framesRead < announced) {
        size_t from = static_cast<size_t>(_framesRead) * bytesPerFrame;
        memset(_pcmBuffer + from, 0, bytes - from);
    }
    _framesRead += extraFrames;
    attachToAlBuffer(bytes);
}

void AudioCache::attachToAlBuffer(size_t bytes) {
    // Clears an error left by earlier calls, which would otherwise be taken for a failure of
    // alGenBuffers.
    alGetError();
    alGenBuffers(1, &_alBuffer);
    ALenum error = alGetError();
    if (error == AL_NO_ERROR) {
        alBufferData(_alBuffer, _format, _pcmBuffer, static_cast<ALsizei>(bytes), _sampleRate);
        error = alGetError();
    }
    if (error != AL_NO_ERROR) {
        audioLog('E', kModule, 270, "%s: attaching audio to buffer fail: %x\n",
                 "void kite::AudioCache::readDataTask(uint32_t)", static_cast<unsigned>(error));
        return;
    }
    // The release store pairs with the acquire in getState: a thread that sees READY also sees the
    // format, rate and buffer written before it.
    _state.store(State::READY, std::memory_order_release);
    invokingPlayCallbacks();
}

void AudioCache::loadChunks(AudioDecoder& decoder) {
    // 4410 frames at 44100 Hz; a rate below 10 truncates to 0 and fails the load.
    _queBufferFrames = static_cast<uint32_t>(static_cast<float>(_sampleRate) * kChunkSeconds);
    if (_queBufferFrames == 0) {
        audioLog('E', kModule, 283, "(_queBufferFrames == 0) failed, message: _queBufferFrames == 0");
        return;
    }
    uint32_t bytes = _queBufferFrames * decoder.getBytesPerFrame();
    for (uint32_t i = 0; i < QUEUE_BUFFER_COUNT; ++i) {
        _queBuffers[i] = static_cast<char*>(malloc(bytes));
        if (_queBuffers[i] == nullptr) return;
        _queBufferSizes[i] = bytes;
        decoder.readPadded(_queBufferFrames, _queBuffers[i]);
    }
    _state.store(State::READY, std::memory_order_release);
    // As a whole file does: the first chunks play before the decoder is closed.
    invokingPlayCallbacks();
}

void AudioCache::finishLoading(AudioDecoder& decoder) {
    free(_pcmBuffer);
    _pcmBuffer = nullptr;
    decoder.close();
    invokingPlayCallbacks();
    invokingLoadCallbacks();
    if (getState() != State::READY) {
        _state = State::FAILED;
        if (alIsBuffer(_alBuffer)) alDeleteBuffers(1, &_alBuffer);
        _alBuffer = INVALID_AL_BUFFER;
    }
    // Comes last, because it lets the destructor stop polling.
    _loadingFinished.store(true, std::memory_order_release);
}

// The state is read under the mutex that invokingPlayCallbacks takes, so a callback queued just
// before READY is stored is still called by the round that follows.
void AudioCache::addPlayCallback(const std::function<void()>& callback) {
    std::lock_guard<std::mutex> lock(_playCallbacksMutex);
    State state = getState();
    if (state == State::INITIAL || state == State::LOADING) {
        _playCallbacks.push_back(callback);
    } else if (state == State::READY || state == State::FAILED) {
        callback();
    } else {
        audioLog('E', kModule, 343, "Invalid state: %d\n", static_cast<int>(state));
    }
}

// Callbacks run with the mutex held, and std::mutex is not recursive, so one must not add a play
// callback to this same cache.
void AudioCache::invokingPlayCallbacks() {
    std::lock_guard<std::mutex> lock(_playCallbacksMutex);
    for (const auto& callback : _playCallbacks) callback();
    _playCallbacks.clear();
}

// Takes no lock: the list is touched here and in the posted task, both on the main thread.
void AudioCache::addLoadCallback(const std::function<void(bool)>& callback) {
    State state = getState();
    if (state == State::INITIAL || state == State::LOADING) {
        _loadCallbacks.push_back(callback);
    } else if (state == State::READY) {
        callback(true);
    } else if (state == State::FAILED) {
        callback(false);
    } else {
        audioLog('E', kModule, 377, "Invalid state: %d\n", static_cast<int>(state));
    }
}

void AudioCache::invokingLoadCallbacks() {
    if (isDestroyed()) return;
    std::shared_ptr<Scheduler> scheduler = _scheduler.lock();
    if (scheduler == nullptr) return;
    std::shared_ptr<std::atomic<bool>> destroyed = _destroyedFlag;
    // The flag is tested before any member, as the cache may be gone by the time this runs.
    scheduler->performInMainThread([this, destroyed] {
        if (*destroyed) return;
        bool ready = getState() == State::READY;
        // Taken out first: a callback may uncache the file (or end the engine), which
        // destroys this cache while the rest of the callbacks are still to be called.
        std::vector<std::function<void(bool)>> callbacks;
        callbacks.swap(_loadCallbacks);
        for (const auto& callback : callbacks) callback(ready);
    });
}

}  // namespace kite
