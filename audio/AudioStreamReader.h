#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace kite {

// One audio stream of a file, decoded through libavformat/libavcodec into 16-bit
// interleaved samples at the file's own rate and channel count. Frames come out one
// codec frame at a time; positions count from the first decoded frame.
class AudioStreamReader {
public:
    AudioStreamReader() = default;
    ~AudioStreamReader();
    AudioStreamReader(const AudioStreamReader&) = delete;
    AudioStreamReader& operator=(const AudioStreamReader&) = delete;

    // 0 or the library's (negative) error number; a file without an audio stream gives
    // the library's "stream not found" error.
    int open(const std::string& path);
    void close();

    int channelCount() const { return _channelCount; }
    int sampleRate() const { return _sampleRate; }
    // Frames as the container announces them; -1 when it announces nothing.
    int64_t announcedFrames() const { return _announcedFrames; }

    // Decodes the next frames. Returns their count (0 at the end of the stream or on a
    // decoding error) and points `samples` at them until the next call.
    uint32_t decodeNext(const int16_t** samples);
    // Frame index of the frames the last decodeNext returned; -1 when the container
    // gave them no time stamp.
    int64_t lastPosition() const { return _lastPosition; }

    // Only containers that cut PCM at any frame: other codecs need their decoder primed
    // from an earlier point, which the caller reaches by decoding from the start.
    bool seeksExactly() const { return _exactSeek; }
    // Moves the demuxer to at most `frame`; the next frames carry their position.
    bool seekContainer(int64_t frame);

private:
    int openCodec();
    int openResampler();
    int receiveFrame();
    uint32_t convertFrame(const int16_t** samples);
    int64_t framePosition() const;

    AVFormatContext* _format = nullptr;
    AVCodecContext* _codec = nullptr;
    SwrContext* _resampler = nullptr;
    AVPacket* _packet = nullptr;
    AVFrame* _frame = nullptr;
    int _streamIndex = -1;
    int _channelCount = 0;
    int _sampleRate = 0;
    int64_t _announcedFrames = -1;
    int64_t _lastPosition = -1;
    bool _exactSeek = false;
    bool _draining = false;
    std::vector<int16_t> _converted;
};

}  // namespace kite
