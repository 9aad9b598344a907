/*
 * Declares a decoder that is opened on a source, then gives out pictures one at a time while sound
 * samples gather in a buffer fetched separately. The getters answer from stored fields without
 * touching the streams, so before open they report a duration of 0, a sample rate of 0 and no
 * sound.
 */
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "media-views/VideoDecoder.h"

// Only pointers to these are used here, so including this header does not pull in the libav ones.
struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct SwrContext;

namespace kite {

// A video decoded over libavformat/libavcodec/libswscale, its sound resampled by libswresample.
class LibavVideoDecoder : public VideoDecoder {
public:
    LibavVideoDecoder() = default;
    ~LibavVideoDecoder() override;
    // The raw libav pointers rule out copying: two decoders would hold the same contexts.
    LibavVideoDecoder(const LibavVideoDecoder&) = delete;
    LibavVideoDecoder& operator=(const LibavVideoDecoder&) = delete;

    bool open(const std::string& source, const std::atomic<bool>* abandoned) override;
    bool nextFrame(VideoFrame& frame) override;
    bool seek(double seconds) override;
    double getDuration() const override { return _duration; }
    // Judged by the codec context, not by _audioStream.
    bool hasSound() const override { return _audioCodec != nullptr; }
    int getSampleRate() const override { return _sampleRate; }
    std::vector<int16_t> takeSamples(double* startTime) override;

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
