/*
 * Plays 16-bit stereo sound through one OpenAL source, giving the source a new buffer for each
 * block it is handed. The names of those buffers are mirrored in `_queued`, so reclaiming,
 * flushing and destruction can delete them. `_playing` records what the caller asked for, apart
 * from the source's own state, so sound that arrives later knows whether to start the source.
 */
#include "media-views/VideoSoundOutput.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>

#include "audio/AudioEngine.h"

namespace kite {

VideoSoundOutput::VideoSoundOutput() {
    // The audio engine owns the device and context; a process that played no sound yet
    // starts it here.
    if (alcGetCurrentContext() == nullptr) AudioEngine::lazyInit();
    // Still no context after the engine's start: `_opened` stays false and no later call touches
    // OpenAL.
    if (alcGetCurrentContext() == nullptr) return;
    // Clears an older error, so the check below judges `alGenSources` alone.
    alGetError();
    alGenSources(1, &_source);
    _opened = alGetError() == AL_NO_ERROR;
}

VideoSoundOutput::~VideoSoundOutput() {
    if (!_opened) return;
    alSourceStop(_source);
    // OpenAL refuses to delete a buffer that is still attached to a source, so the source is
    // stopped and detached first.
    alSourcei(_source, AL_BUFFER, 0);
    alDeleteSources(1, &_source);
    if (!_queued.empty()) alDeleteBuffers(static_cast<ALsizei>(_queued.size()), _queued.data());
}

void VideoSoundOutput::reclaimProcessed() {
    ALint processed = 0;
    alGetSourcei(_source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(_source, 1, &buffer);
        alDeleteBuffers(1, &buffer);
        _queued.erase(std::remove(_queued.begin(), _queued.end(), buffer), _queued.end());
    }
}

void VideoSoundOutput::queue(const std::vector<int16_t>& stereoFrames, int sampleRate) {
    if (!_opened || stereoFrames.empty() || sampleRate <= 0) return;
    reclaimProcessed();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    // The size is in bytes over both channels: 1024 stereo frames are 2048 values, or 4096 bytes.
    alBufferData(buffer, AL_FORMAT_STEREO16, stereoFrames.data(),
                 static_cast<ALsizei>(stereoFrames.size() * sizeof(int16_t)), sampleRate);
    alSourceQueueBuffers(_source, 1, &buffer);
    _queued.push_back(buffer);
    ALint state = AL_STOPPED;
    alGetSourcei(_source, AL_SOURCE_STATE, &state);
    // A source that ran dry stops; it starts again with the new sound while the video plays.
    if (_playing && state != AL_PLAYING) alSourcePlay(_source);
}

void VideoSoundOutput::play() {
    _playing = true;
    if (_opened && !_queued.empty()) alSourcePlay(_source);
}

void VideoSoundOutput::pause() {
    _playing = false;
    if (_opened) alSourcePause(_source);
}

void VideoSoundOutput::flush() {
    if (!_opened) return;
    // `_playing` is left as it is, so after a flush during playback the next queued block starts
    // the source again.
    alSourceStop(_source);
    alSourcei(_source, AL_BUFFER, 0);
    if (!_queued.empty()) alDeleteBuffers(static_cast<ALsizei>(_queued.size()), _queued.data());
    _queued.clear();
}

}  // namespace kite
