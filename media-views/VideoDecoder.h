#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "media-views/VideoFrame.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct SwrContext;

namespace kite {

// The pictures and the sound of one video file or network stream, in decoding order. The
// pictures come out as BGRA; the sound as 16-bit interleaved stereo at the track's rate.
// One thread at a time.
class VideoDecoder {
public:
    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // A file path or a URL libavformat can open; false when it holds no decodable picture.
    // `abandoned`, polled while a network read waits, ends the wait (and the open) when true.
    bool open(const std::string& source, const std::atomic<bool>* abandoned = nullptr);
    // The next picture; false at the end of the stream or on a broken one. Sound met on
    // the way is appended to the pending samples.
    bool nextFrame(VideoFrame& frame);
    // Positions so that the next picture is the first one at or after `seconds` (exact,
    // not the key frame before it); drops the pending sound.
    bool seek(double seconds);

    double getDuration() const { return _duration; }
    bool hasSound() const { return _audioCodec != nullptr; }
    int getSampleRate() const { return _sampleRate; }
    // Takes the sound decoded so far (stereo frames) and the time of its first frame.
    std::vector<int16_t> takeSamples(double* startTime);

private:
    bool openVideo();
    void openAudio();
    bool receiveVideo(VideoFrame& frame);
    void decodeAudio(AVPacket* packet);
    bool convert(VideoFrame& frame);
    double videoTime(int64_t pts) const;
    void close();

    AVFormatContext* _format = nullptr;
    AVCodecContext* _videoCodec = nullptr;
    AVCodecContext* _audioCodec = nullptr;
    AVFrame* _decoded = nullptr;
    AVPacket* _packet = nullptr;
    SwsContext* _scaler = nullptr;
    SwrContext* _resampler = nullptr;
    int _videoStream = -1;
    int _audioStream = -1;
    int _sampleRate = 0;
    double _duration = 0.0;
    bool _inputEnded = false;
    // Pictures before this time are decoded but not handed out (exact seeking).
    double _skipBefore = -1.0;
    std::vector<int16_t> _samples;
    double _samplesStart = -1.0;
};

}  // namespace kite
