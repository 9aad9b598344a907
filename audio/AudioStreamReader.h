#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace kite {

// One audio stream of a file, decoded into 16-bit interleaved samples at the file's own
// rate and channel count. Frames come out one codec frame at a time; positions count from
// the first decoded frame. The decoding itself lives in the audio codecs module, loaded
// when the first reader is made.
class AudioStreamReader {
public:
    // Null, with a line in the system log, when the codecs module cannot be loaded.
    static std::unique_ptr<AudioStreamReader> create();

    virtual ~AudioStreamReader() = default;

    // 0 or the codec library's (negative) error number; a file without an audio stream
    // gives the library's "stream not found" error.
    virtual int open(const std::string& path) = 0;
    virtual void close() = 0;

    virtual int channelCount() const = 0;
    virtual int sampleRate() const = 0;
    // Frames as the container announces them; -1 when it announces nothing.
    virtual int64_t announcedFrames() const = 0;

    // Decodes the next frames. Returns their count (0 at the end of the stream or on a
    // decoding error) and points `samples` at them until the next call.
    virtual uint32_t decodeNext(const int16_t** samples) = 0;
    // Frame index of the frames the last decodeNext returned; -1 when the container
    // gave them no time stamp.
    virtual int64_t lastPosition() const = 0;

    // Only containers that cut PCM at any frame: other codecs need their decoder primed
    // from an earlier point, which the caller reaches by decoding from the start.
    virtual bool seeksExactly() const = 0;
    // Moves the demuxer to at most `frame`; the next frames carry their position.
    virtual bool seekContainer(int64_t frame) = 0;
};

}  // namespace kite
