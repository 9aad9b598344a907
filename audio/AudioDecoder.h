#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio/AudioStreamReader.h"

namespace kite {

// Turns an audio file (WAV/AIFF/CAF with PCM, IMA4 or ALAC, MP3, AAC, Ogg, FLAC) into
// 16-bit interleaved PCM frames in native byte order, at the file's own rate and channel
// count; mono and stereo only. One thread at a time.
class AudioDecoder {
public:
    static constexpr uint32_t INVALID_FRAME_INDEX = UINT32_MAX;

    AudioDecoder() = default;
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    bool open(const char* path);
    void close();
    // The buffer holds framesToRead × getBytesPerFrame() bytes. Returns the frames
    // delivered, 0 at the end of the file.
    uint32_t read(uint32_t framesToRead, char* pcmBuf);
    // Reads until the count is reached or the file ends, and zeroes what is left.
    uint32_t readPadded(uint32_t framesToRead, char* pcmBuf);
    // Frame-exact: the next read starts at frameOffset (or delivers nothing past the end).
    bool seek(uint32_t frameOffset);

    bool isOpened() const { return _opened; }
    uint32_t getTotalFrames() const { return _totalFrames; }
    uint32_t getBytesPerFrame() const { return _bytesPerFrame; }
    uint32_t getSampleRate() const { return _sampleRate; }
    uint32_t getChannelCount() const { return _channelCount; }

private:
    bool fail();
    bool refillPending();
    // Back to frame 0 by opening the file again, which replays the codec's own start.
    bool reopen();
    bool jumpNear(uint32_t frameOffset);
    bool skipTo(uint32_t frameOffset);

    bool _opened = false;
    uint32_t _totalFrames = 0;
    uint32_t _bytesPerFrame = 0;
    uint32_t _sampleRate = 0;
    uint32_t _channelCount = 0;

    // Made by the first open.
    std::unique_ptr<AudioStreamReader> _reader;
    std::string _path;
    const int16_t* _pending = nullptr;
    uint32_t _pendingFrames = 0;
    // Index of the next frame read hands out; -1 right after a container jump, until the
    // first decoded frames tell where the jump landed.
    int64_t _position = 0;
};

}  // namespace kite
