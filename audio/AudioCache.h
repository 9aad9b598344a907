#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kite {

class AudioDecoder;
class Scheduler;

// The decoded sound of one audio file, shared by all its playbacks. Up to 1 MiB of PCM
// is decoded whole into one OpenAL buffer; a longer file keeps only its first three
// 0.1-second chunks here and each player streams the rest itself.
class AudioCache {
public:
    enum class State : int { INITIAL = 0, LOADING = 1, READY = 2, FAILED = 3 };

    static constexpr uint32_t INVALID_AL_BUFFER = 0xffffffffu;
    static constexpr uint32_t QUEUE_BUFFER_COUNT = 3;

    AudioCache();
    // Main thread. Waits for a running loader; returns at once when the loader never ran.
    ~AudioCache();
    AudioCache(const AudioCache&) = delete;
    AudioCache& operator=(const AudioCache&) = delete;

    // Set before the loader is queued.
    void setFullPath(const std::string& fullPath) { _fullPath = fullPath; }
    // Where load callbacks are posted; without a live scheduler they are dropped.
    void setScheduler(const std::weak_ptr<Scheduler>& scheduler) { _scheduler = scheduler; }

    // The task to queue on the worker pool, once. It loads unless the cache was destroyed
    // first; run or dropped unrun, it lets the destructor go on.
    std::function<void()> createLoadingTask();
    // The loader; on a worker thread.
    void readDataTask(uint32_t selfId);

    // Called at once (on this thread) when loading has ended, else on the loading thread
    // when it ends.
    void addPlayCallback(const std::function<void()>& callback);
    // Main thread. Called with whether the sound is ready, on the main thread.
    void addLoadCallback(const std::function<void(bool)>& callback);
    void invokingPlayCallbacks();
    void invokingLoadCallbacks();

    State getState() const { return _state.load(std::memory_order_acquire); }
    uint32_t getId() const { return _id; }
    const std::string& getFullPath() const { return _fullPath; }
    // The fields below are set by the loader before the state turns ready.
    int getFormat() const { return _format; }
    int getSampleRate() const { return _sampleRate; }
    // Announced frames over the rate; 0.0 until the loader opened the file.
    float getDuration() const { return _duration.load(std::memory_order_acquire); }
    uint32_t getTotalFrames() const { return _totalFrames; }
    uint32_t getFramesRead() const { return _framesRead; }
    uint32_t getAlBuffer() const { return _alBuffer; }
    const char* getQueueBuffer(uint32_t index) const { return _queBuffers[index]; }
    uint32_t getQueueBufferSize(uint32_t index) const { return _queBufferSizes[index]; }
    // Frames per chunk; non-zero exactly for a streamed file.
    uint32_t getQueueBufferFrames() const { return _queBufferFrames; }
    bool isLoadingFinished() const { return _loadingFinished.load(std::memory_order_acquire); }
    const std::shared_ptr<std::atomic<bool>>& getDestroyedFlag() const { return _destroyedFlag; }

private:
    void load(AudioDecoder& decoder);
    void loadWhole(AudioDecoder& decoder);
    // Frames past the announced end, up to the whole-file limit; false when there are more.
    bool collectFramesPastEnd(AudioDecoder& decoder, uint32_t step, std::vector<char>& extra);
    void decodeWhole(AudioDecoder& decoder, uint32_t step, const std::vector<char>& extra);
    void loadChunks(AudioDecoder& decoder);
    void attachToAlBuffer(size_t bytes);
    void finishLoading(AudioDecoder& decoder);
    bool isDestroyed() const { return _destroyedFlag->load(); }
    void markSkipped() { _skipLoading = true; }

    int _format = -1;
    int _sampleRate = 0;
    std::atomic<float> _duration{0.0f};
    uint32_t _totalFrames = 0;
    uint32_t _framesRead = 0;
    uint32_t _alBuffer = INVALID_AL_BUFFER;
    char* _pcmBuffer = nullptr;
    char* _queBuffers[QUEUE_BUFFER_COUNT] = {};
    uint32_t _queBufferSizes[QUEUE_BUFFER_COUNT] = {};
    uint32_t _queBufferFrames = 0;
    std::mutex _playCallbacksMutex;
    std::vector<std::function<void()>> _playCallbacks;
    std::vector<std::function<void(bool)>> _loadCallbacks;
    std::mutex _loadMutex;
    std::atomic<State> _state{State::INITIAL};
    std::shared_ptr<std::atomic<bool>> _destroyedFlag;
    std::string _fullPath;
    uint32_t _id;
    std::atomic<bool> _loadingFinished{false};
    std::atomic<bool> _skipLoading{false};
    bool _hasLoadingTask = false;
    std::weak_ptr<Scheduler> _scheduler;
};

}  // namespace kite
