#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kite {

class AudioCache;
class AudioDecoder;

// One playback of one audio id on one OpenAL source. A whole-file sound plays its
// cache's buffer; a streamed one plays three queued buffers that its own feeding thread
// keeps refilling from a decoder of its own.
class AudioPlayer {
public:
    using FinishCallback = std::function<void(int, const std::string&)>;

    static constexpr uint32_t QUEUE_BUFFER_COUNT = 3;

    AudioPlayer() = default;
    // Main thread: destroy, then frees the streaming buffers.
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    void setCache(AudioCache* cache) { _audioCache = cache; }
    AudioCache* getAudioCache() const { return _audioCache; }
    void setSource(uint32_t source) { _alSource = source; }
    uint32_t getSource() const { return _alSource; }
    void setVolume(float volume) { _volume = volume; }
    float getVolume() const { return _volume; }
    void setFinishCallback(const FinishCallback& callback) { _finishCallback = callback; }
    const FinishCallback& getFinishCallback() const { return _finishCallback; }

    // On a loading thread or the main thread, once the cache is ready. Fails (and marks
    // the player for removal) when the cache is not ready, OpenAL refuses, the feeding
    // thread cannot start or the player was destroyed meanwhile.
    bool play2d();
    // The feeding thread's body.
    void feedBuffers(uint32_t startFrame);
    // Any thread: a buffer was processed, refill without waiting.
    void wakeFeedThread();

    // False when destroyed; a stream wraps or ends by it when it reaches the end of its file.
    bool setLoop(bool loop);
    bool isLoop() const { return _loop; }
    // A stream's position: false when destroyed or outside [0, duration). Takes effect
    // after the buffers already queued.
    bool setTime(float seconds);
    float getTime() const { return _currentTime; }

    // Main thread. Waits for loading and a running play2d, ends the feeding thread, stops
    // the source and marks the player for removal.
    void destroy();

    bool isReady() const { return _ready; }
    bool isStreaming() const { return _streaming; }
    bool isPendingRemoval() const { return _pendingRemoval; }
    void markForRemoval() { _pendingRemoval = true; }
    // The sound ended by itself: its source stopped and, for a stream, the feeding thread
    // had queued the last chunk of the file (a stream that merely ran dry is restarted).
    bool isFinished() const;

private:
    bool fail();
    bool queueCacheChunks();
    bool startFeedThread();
    // One pass of the feeding thread; true when the file has ended.
    bool feedOnce(AudioDecoder& decoder, std::vector<char>& chunk);
    // Reads the next chunk into the oldest processed buffer and queues it again; false
    // at the end of a file that does not loop.
    bool refillOne(AudioDecoder& decoder, std::vector<char>& chunk);
    // The source stopped with frames left: replaces what it played and starts it again.
    // `fresh` buffers at the end of the queue were queued but never played.
    bool restartAfterRunningDry(AudioDecoder& decoder, std::vector<char>& chunk, int fresh, bool ended);
    void advanceTime(AudioDecoder& decoder);
    int sourceState() const;
    int sourceCount(int property) const;

    AudioCache* _audioCache = nullptr;
    float _volume = 1.0f;
    std::atomic<bool> _loop{false};
    FinishCallback _finishCallback;
    std::atomic<bool> _destroyed{false};
    std::atomic<bool> _pendingRemoval{false};
    std::atomic<bool> _ready{false};
    uint32_t _alSource = 0;
    std::atomic<float> _currentTime{0.0f};
    std::atomic<bool> _streaming{false};
    uint32_t _queueBuffers[QUEUE_BUFFER_COUNT] = {};
    std::unique_ptr<std::thread> _feedThread;
    std::condition_variable _feedCondition;
    std::mutex _feedMutex;
    std::atomic<bool> _seekPending{false};
    std::atomic<bool> _feedThreadExited{false};
    std::atomic<bool> _wakeRequested{false};
    std::mutex _playMutex;
};

}  // namespace kite
