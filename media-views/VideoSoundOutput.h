#pragma once

#include <cstdint>
#include <vector>

namespace kite {

// The sound track of a video on one OpenAL source of the audio engine's context: decoded
// stereo frames are queued as they come and played while the video plays. Main thread.
class VideoSoundOutput {
public:
    VideoSoundOutput();
    ~VideoSoundOutput();
    VideoSoundOutput(const VideoSoundOutput&) = delete;
    VideoSoundOutput& operator=(const VideoSoundOutput&) = delete;

    // False without an OpenAL context (the sound is then dropped).
    bool isOpen() const { return _opened; }
    void queue(const std::vector<int16_t>& stereoFrames, int sampleRate);
    void play();
    void pause();
    // Drops what is queued (a seek).
    void flush();

private:
    void reclaimProcessed();

    uint32_t _source = 0;
    bool _opened = false;
    bool _playing = false;
    std::vector<uint32_t> _queued;
};

}  // namespace kite
