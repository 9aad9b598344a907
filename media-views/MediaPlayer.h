#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media-views/VideoFrame.h"

namespace kite {

class MediaPlayerTicker;
class VideoSoundOutput;

// Plays one video file or network stream: it loads and decodes on a thread of its own,
// one picture ahead of the clock, and tells its observers on the main thread when it is
// ready or failed and when the item played to its end. The clock runs at the rate over
// the monotonic clock, or, in fixed-step mode, one display-link interval per refresh.
class MediaPlayer : public std::enable_shared_from_this<MediaPlayer> {
public:
    enum class Status { Unknown = 0, ReadyToPlay = 1, Failed = 2 };
    using StatusObserver = std::function<void(Status)>;
    using EndObserver = std::function<void()>;

    // Main thread; starts loading at once.
    static std::shared_ptr<MediaPlayer> create(const std::string& source);
    explicit MediaPlayer(std::string source);
    ~MediaPlayer();
    MediaPlayer(const MediaPlayer&) = delete;
    MediaPlayer& operator=(const MediaPlayer&) = delete;

    // Whether every player's clock steps by refreshes instead of running in real time.
    static void setFixedStep(bool fixedStep);
    static bool isFixedStep();

    const std::string& getSource() const { return _source; }
    Status getStatus() const { return _status; }
    void setStatusObserver(StatusObserver observer) { _statusObserver = std::move(observer); }
    void setEndObserver(EndObserver observer) { _endObserver = std::move(observer); }

    float getRate() const { return _rate; }
    void setRate(float rate);
    void play() { setRate(1.0f); }
    void pause() { setRate(0.0f); }
    // Exact: the next picture is the first at or after the time.
    void seekTo(double seconds);
    double getCurrentTime() const;
    // Seconds; 0 until ready.
    double getDuration() const { return _duration; }
    // The picture shown at `time`; false while none was decoded.
    bool copyFrame(double time, VideoFrame& out);

    // One display-link refresh (main thread).
    void onRefresh(double interval);

private:
    void start();
    void decodeLoop();
    void report(Status status, double duration, bool hasSound);
    void anchorClock(double position);
    void deliverSound();
    void advanceTo(double time);
    void waitForPictureAt(double time);

    const std::string _source;
    Status _status = Status::Unknown;
    StatusObserver _statusObserver;
    EndObserver _endObserver;
    // The sound track's output, made once the item is ready and has one.
    std::unique_ptr<VideoSoundOutput> _sound;
    float _rate = 0.0f;
    double _duration = 0.0;
    double _anchorPosition = 0.0;
    std::chrono::steady_clock::time_point _anchorTime;
    bool _endReported = false;
    std::shared_ptr<MediaPlayerTicker> _ticker;

    // Shared with the decoding thread.
    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _decodedSignal;
    std::deque<VideoFrame> _frames;
    bool _inputEnded = false;
    bool _stopping = false;
    // The same, for libavformat's waits on the network.
    std::atomic<bool> _abandoned{false};
    bool _seekPending = false;
    double _seekTarget = 0.0;
    std::vector<int16_t> _pendingSound;
    double _soundStart = 0.0;
    int _sampleRate = 0;
    std::thread _thread;
};

}  // namespace kite
