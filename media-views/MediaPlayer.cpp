/*
 * Plays a video with two threads: a decoding thread fills a short queue of pictures and a sound
 * buffer, and the main thread moves the clock and drains both. The queue, the buffer and the seek
 * and end flags are shared under _mutex; _wake tells the decoder of room or a seek, _decodedSignal
 * tells the main thread that a decoding pass is done. The clock is an anchor position and time,
 * anchored anew at a change of rate or a seek.
 */
#include "media-views/MediaPlayer.h"

#include <atomic>

#include "host/app/RunLoop.h"
#include "media-views/MediaPlayerTicker.h"
#include "media-views/VideoDecoder.h"
#include "media-views/VideoSoundOutput.h"

namespace kite {

namespace {

std::atomic<bool> fixedStepClock{false};
// Decoded pictures kept: the one on screen and the next.
constexpr size_t kFramesAhead = 2;
// Absorbs rounding when clock steps are summed, so a picture due exactly now is not held back a
// refresh.
constexpr double kTimeSlack = 1e-6;

}  // namespace

void MediaPlayer::setFixedStep(bool fixedStep) { fixedStepClock = fixedStep; }

bool MediaPlayer::isFixedStep() { return fixedStepClock; }

std::shared_ptr<MediaPlayer> MediaPlayer::create(const std::string& source) {
    auto player = std::make_shared<MediaPlayer>(source);
    // Cannot move into the constructor: weak_from_this is empty until a shared_ptr owns the
    // player.
    player->start();
    return player;
}

MediaPlayer::MediaPlayer(std::string source) : _source(std::move(source)) {}

MediaPlayer::~MediaPlayer() {
    {
        // Set under the mutex so the decoder cannot miss it between testing its condition and
        // going to sleep.
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    _abandoned = true;
    _wake.notify_all();
    if (_thread.joinable()) _thread.join();
    if (_ticker) host::RunLoop::getMain().removeRefreshTarget(_ticker.get());
}

void MediaPlayer::start() {
    _ticker = std::make_shared<MediaPlayerTicker>(weak_from_this());
    host::RunLoop::getMain().addRefreshTarget(_ticker);
    _thread = std::thread([this] { decodeLoop(); });
}

// Runs on the decoding thread, so the fields are set in a task on the main thread; the weak
// pointer lets the player go before the task runs.
void MediaPlayer::report(Status status, double duration, bool hasSound) {
    std::weak_ptr<MediaPlayer> weak = weak_from_this();
    host::RunLoop::getMain().post([weak, status, duration, hasSound] {
        std::shared_ptr<MediaPlayer> player = weak.lock();
        if (player == nullptr) return;
        player->_duration = duration;
        player->_status = status;
        // Made before the observer runs, so a play() called from it starts the sound too.
        if (hasSound) player->_sound = std::make_unique<VideoSoundOutput>();
        if (player->_statusObserver) player->_statusObserver(status);
    });
}

void MediaPlayer::decodeLoop() {
    std::unique_ptr<VideoDecoder> made = VideoDecoder::create();
    if (made == nullptr || !made->open(_source, &_abandoned)) {
        report(Status::Failed, 0.0, false);
        return;
    }
    VideoDecoder& decoder = *made;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _sampleRate = decoder.getSampleRate();
    }
    report(Status::ReadyToPlay, decoder.getDuration(), decoder.hasSound());
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        // There is work while a seek is pending or a picture has room; once the input has ended,
        // only the stop or a seek, which clears _inputEnded, gets past here.
        _wake.wait(lock, [this] { return _stopping || _seekPending || (_frames.size() < kFramesAhead && !_inputEnded); });
        if (_stopping) return;
        const bool seeking = _seekPending;
        const double target = _seekTarget;
        _seekPending = false;
        // Decoding runs unlocked so that the main thread can seek or copy a picture meanwhile.
        lock.unlock();
        if (seeking) decoder.seek(target);
        VideoFrame frame;
        const bool decoded = decoder.nextFrame(frame);
        double soundStart = 0.0;
        std::vector<int16_t> sound = decoder.takeSamples(&soundStart);
        lock.lock();
        // A seek asked for meanwhile makes this picture stale.
        if (_seekPending) continue;
        // The old pictures go only now, after the first decoding pass at the new position, so
        // copyFrame has something to show until then.
        if (seeking) {
            _frames.clear();
            _pendingSound.clear();
        }
        if (!sound.empty()) {
            if (_pendingSound.empty()) _soundStart = soundStart;
            _pendingSound.insert(_pendingSound.end(), sound.begin(), sound.end());
        }
        if (decoded) {
            _frames.push_back(std::move(frame));
        } else {
            _inputEnded = true;
        }
        _decodedSignal.notify_all();
    }
}

void MediaPlayer::anchorClock(double position) {
    _anchorPosition = position;
    _anchorTime = std::chrono::steady_clock::now();
}

double MediaPlayer::getCurrentTime() const {
    if (fixedStepClock || _rate == 0.0f) return _anchorPosition;
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - _anchorTime;
    double position = _anchorPosition + elapsed.count() * _rate;
    if (_duration > 0.0 && position > _duration) position = _duration;
    return position;
}

void MediaPlayer::setRate(float rate) {
    // Must come before the rate changes: after 3 seconds at rate 1 from 0, pausing anchors 3,
    // while a rate already set to 0 would read back the old anchor, 0.
    anchorClock(getCurrentTime());
    _rate = rate;
    if (rate != 0.0f) _endReported = false;
    if (_sound == nullptr) return;
    if (rate != 0.0f) {
        _sound->play();
    } else {
        _sound->pause();
    }
}

void MediaPlayer::seekTo(double seconds) {
    if (seconds < 0.0) seconds = 0.0;
    anchorClock(seconds);
    _endReported = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _seekPending = true;
        _seekTarget = seconds;
        _inputEnded = false;
    }
    if (_sound != nullptr) _sound->flush();
    _wake.notify_all();
}

void MediaPlayer::advanceTo(double time) {
    bool advanced = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // One picture stays however late the clock is. With pictures at 0.00 and 0.04, time 0.03
        // keeps the first and 0.04 drops it.
        while (_frames.size() >= 2 && _frames[1].time <= time + kTimeSlack) {
            _frames.pop_front();
            advanced = true;
        }
    }
    if (advanced) _wake.notify_all();
}

bool MediaPlayer::copyFrame(double time, VideoFrame& out) {
    // Takes the mutex itself, which is not recursive, so it comes before the lock here.
    advanceTo(time);
    std::lock_guard<std::mutex> lock(_mutex);
    if (_frames.empty()) return false;
    const VideoFrame& shown = _frames.front();
    out.time = shown.time;
    out.width = shown.width;
    out.height = shown.height;
    out.pixels.assign(shown.pixels.begin(), shown.pixels.end());
    return true;
}

void MediaPlayer::waitForPictureAt(double time) {
    // A stepped clock waits for the decoder, so each refresh shows exactly the picture of
    // its time however slow the machine; a decoder that hangs is not waited for long.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        advanceTo(time);
        std::unique_lock<std::mutex> lock(_mutex);
        // With only the picture of 0.04 queued and time 0.05, it waits for the next, say 0.08,
        // before 0.04 is known to be the one to show.
        if (_inputEnded || (!_seekPending && !_frames.empty() && _frames.back().time + kTimeSlack >= time)) return;
        if (_decodedSignal.wait_until(lock, deadline) == std::cv_status::timeout) return;
    }
}

void MediaPlayer::deliverSound() {
    std::vector<int16_t> due;
    int sampleRate = 0;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_pendingSound.empty()) return;
        // Swapped out so the output is fed without holding up the decoder.
        due.swap(_pendingSound);
        sampleRate = _sampleRate;
    }
    // Decoded a picture or two ahead of the clock: the track stays in step with the picture.
    if (_sound != nullptr) _sound->queue(due, sampleRate);
}

void MediaPlayer::onRefresh(double interval) {
    if (_status != Status::ReadyToPlay || _rate == 0.0f) return;
    if (fixedStepClock) {
        _anchorPosition += interval * _rate;
        waitForPictureAt(_anchorPosition);
    }
    deliverSound();
    const double now = getCurrentTime();
    // The picture on screen follows the clock whether or not anyone copies it.
    advanceTo(now);
    bool drained = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        drained = _inputEnded && _frames.size() <= 1;
    }
    // Without a known duration, the end is when the input has ended and at most the last picture
    // remains.
    const bool atEnd = (_duration > 0.0 && now + kTimeSlack >= _duration) || (drained && _duration <= 0.0);
    if (!atEnd || _endReported) return;
    _endReported = true;
    // The clock is pinned and the rate zeroed before the observer runs, so it can seek or play
    // again from there.
    anchorClock(_duration > 0.0 ? _duration : now);
    _rate = 0.0f;
    if (_sound != nullptr) _sound->pause();
    if (_endObserver) _endObserver();
}

}  // namespace kite
