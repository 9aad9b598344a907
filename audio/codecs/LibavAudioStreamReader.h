/*
 * Decodes one audio stream of a file to interleaved 16-bit PCM, a decoder frame at a time. open()
 * sets up container and codec, then decodeNext() feeds packets until a frame yields samples.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/AudioStreamReader.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace kite {

// An audio stream decoded through libavformat/libavcodec.
class LibavAudioStreamReader : public AudioStreamReader {
public:
    LibavAudioStreamReader() = default;
    ~LibavAudioStreamReader() override;
    LibavAudioStreamReader(const LibavAudioStreamReader&) = delete;
    LibavAudioStreamReader& operator=(const LibavAudioStreamReader&) = delete;

    int open(const std::string& path) override;
    void close() override;
    int channelCount() const override { return _channelCount; }
    int sampleRate() const override { return _sampleRate; }
    int64_t announcedFrames() const override { return _announcedFrames; }
    // The samples lie in _frame when already 16-bit, else in _converted, so they last only until
    // the next decodeNext() or close().
    uint32_t decodeNext(const int16_t** samples) override;
    int64_t lastPosition() const override { return _lastPosition; }
    bool seeksExactly() const override { return _exactSeek; }
    // Lands at or before the frame; lastPosition() tells where only after the next decodeNext().
    bool seekContainer(int64_t frame) override;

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
    // Set once input ends and the decoder is flushed; a seek clears it so reading can resume.
    bool _draining = false;
    std::vector<int16_t> _converted;
};

}  // namespace kite
