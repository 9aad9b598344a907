#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media-views/VideoFrame.h"

namespace kite {

// The pictures and the sound of one video file or network stream, in decoding order. The
// pictures come out as BGRA; the sound as 16-bit interleaved stereo at the track's rate.
// One thread at a time. The decoding itself lives in the video codecs module, loaded when
// the first decoder is made.
class VideoDecoder {
public:
    // Null, with a line in the system log, when the codecs module cannot be loaded.
    static std::unique_ptr<VideoDecoder> create();

    virtual ~VideoDecoder() = default;

    // A file path or a URL the codec library can open; false when it holds no decodable
    // picture. `abandoned`, polled while a network read waits, ends the wait (and the open)
    // when true.
    virtual bool open(const std::string& source, const std::atomic<bool>* abandoned = nullptr) = 0;
    // The next picture; false at the end of the stream or on a broken one. Sound met on
    // the way is appended to the pending samples.
    virtual bool nextFrame(VideoFrame& frame) = 0;
    // Positions so that the next picture is the first one at or after `seconds` (exact,
    // not the key frame before it); drops the pending sound.
    virtual bool seek(double seconds) = 0;

    virtual double getDuration() const = 0;
    virtual bool hasSound() const = 0;
    virtual int getSampleRate() const = 0;
    // Takes the sound decoded so far (stereo frames) and the time of its first frame.
    virtual std::vector<int16_t> takeSamples(double* startTime) = 0;
};

}  // namespace kite
