/*
 * Decodes one file at a time through an AudioStreamReader and hands out its frames in whatever
 * amounts callers ask for. The reader delivers chunks of its own size; `_pending` and
 * `_pendingFrames` mark the unused rest of the latest one, which read copies out and skipTo drops,
 * both moving `_position` along. A seek jumps in the container, reopens the file or simply carries
 * on, then decodes forward to the exact frame. open has to succeed before read or seek deliver
 * anything.
 */
#include "audio/AudioDecoder.h"

#include <algorithm>
#include <cstring>

#include "audio/AudioLog.h"

namespace kite {

namespace {

constexpr const char* kModule = "AudioDecoder";

}  // namespace

AudioDecoder::~AudioDecoder() { close(); }

bool AudioDecoder::open(const char* path) {
    close();
    if (path == nullptr || strlen(path) == 0) {
        audioLog('E', kModule, 57, "(path == nullptr || strlen(path) == 0) failed, message: Invalid path!");
        return fail();
    }
    // close keeps the reader object, so opening another file reuses it.
    if (_reader == nullptr) _reader = AudioStreamReader::create();
    if (_reader == nullptr) {
        audioLog('E', kModule, 61, "(reader == nullptr) failed, message: no audio codecs to open %s", path);
        return fail();
    }
    // Kept because reopen needs the path again to get back to frame 0.
    _path = path;
    int status = _reader->open(_path);
    if (status != 0) {
        audioLog('E', kModule, 65, "(status != noErr) failed, message: ExtAudioFileOpenURL FAILED, Error = %ld\n",
                 static_cast<long>(status));
        return fail();
    }
    if (_reader->channelCount() > 2) {
        audioLog('E', kModule, 73,
                 "(fileFormat.mChannelsPerFrame > 2) failed, message: Unsupported Format, channel count is greater "
                 "than stereo!");
        return fail();
    }
    int64_t frames = _reader->announcedFrames();
    if (frames <= 0) {
        audioLog('E', kModule, 99,
                 "(totalFrames <= 0) failed, message: Total frames is 0, it's an invalid audio file: %s\n", path);
        return fail();
    }
    _channelCount = static_cast<uint32_t>(_reader->channelCount());
    _sampleRate = static_cast<uint32_t>(_reader->sampleRate());
    _bytesPerFrame = 2 * _channelCount;
    // A count past 32 bits would wrap to a short one; the largest valid count stands in.
    _totalFrames = static_cast<uint32_t>(std::min<int64_t>(frames, INVALID_FRAME_INDEX - 1));
    _position = 0;
    _opened = true;
    return true;
}

bool AudioDecoder::fail() {
    close();
    return false;
}

void AudioDecoder::close() {
    if (_reader != nullptr) _reader->close();
    _opened = false;
    _totalFrames = 0;
    _bytesPerFrame = 0;
    _sampleRate = 0;
    _channelCount = 0;
    _pending = nullptr;
    _pendingFrames = 0;
    _position = 0;
}

uint32_t AudioDecoder::read(uint32_t framesToRead, char* pcmBuf) {
    if (!isOpened()) {
        audioLog('E', kModule, 136, "(!isOpened()) failed, message: decoder isn't openned");
        return 0;
    }
    if (framesToRead == 0) {
        audioLog('E', kModule, 138, "(framesToRead == 0) failed, message: frameToRead is 0");
        return 0;
    }
    if (framesToRead == INVALID_FRAME_INDEX) {
        audioLog('E', kModule, 137,
                 "(framesToRead == INVALID_FRAME_INDEX) failed, message: frameToRead is INVALID_FRAME_INDEX");
        return 0;
    }
    if (pcmBuf == nullptr) {
        audioLog('E', kModule, 139, "(pcmBuf == nullptr) failed, message: pcmBuf is nullptr");
        return 0;
    }
    uint32_t done = 0;
    // Left-over frames go out first, and a new chunk is decoded only when they run out. With 500
    // frames pending, a request for 1200 and a next chunk of 1024, it copies 500, then 700, and
    // leaves 324 pending.
    while (done < framesToRead && (_pendingFrames > 0 || refillPending())) {
        uint32_t count = std::min(framesToRead - done, _pendingFrames);
        memcpy(pcmBuf + static_cast<size_t>(done) * _bytesPerFrame, _pending,
               static_cast<size_t>(count) * _bytesPerFrame);
        // `_pending` counts 16-bit samples while pcmBuf counts bytes: 100 stereo frames move it by
        // 200, but fill 400 bytes.
        _pending += static_cast<size_t>(count) * _channelCount;
        _pendingFrames -= count;
        _position += count;
        done += count;
    }
    return done;
}

bool AudioDecoder::refillPending() {
    _pendingFrames = _reader->decodeNext(&_pending);
    return _pendingFrames > 0;
}

uint32_t AudioDecoder::readPadded(uint32_t framesToRead, char* pcmBuf) {
    uint32_t done = 0;
    while (done < framesToRead) {
        uint32_t count = read(framesToRead - done, pcmBuf + static_cast<size_t>(done) * _bytesPerFrame);
        if (count == 0) break;
        done += count;
    }
    // A closed decoder has a `_bytesPerFrame` of 0 and leaves nothing to zero. With 300 of 1000
    // stereo frames delivered, 2800 bytes are zeroed from byte 1200 on.
    if (done < framesToRead && pcmBuf != nullptr && _bytesPerFrame > 0) {
        memset(pcmBuf + static_cast<size_t>(done) * _bytesPerFrame, 0,
               static_cast<size_t>(framesToRead - done) * _bytesPerFrame);
    }
    return done;
}

bool AudioDecoder::seek(uint32_t frameOffset) {
    if (!isOpened()) {
        audioLog('E', kModule, 179, "(!isOpened()) failed, message: decoder isn't openned");
        return false;
    }
    if (frameOffset == INVALID_FRAME_INDEX) {
        audioLog('E', kModule, 180,
                 "(frameOffset == INVALID_FRAME_INDEX) failed, message: frameIndex is INVALID_FRAME_INDEX");
        return false;
    }
    if (frameOffset == _position) return true;
    // Without exact seeks, going from 5000 to 8000 just decodes 3000 frames on, while going back
    // to 2000 starts again from 0.
    if (frameOffset < _position || _reader->seeksExactly()) {
        if (!jumpNear(frameOffset)) return false;
    }
    return skipTo(frameOffset);
}

// Lands at or before frameOffset: PCM containers jump there, everything else restarts.
bool AudioDecoder::jumpNear(uint32_t frameOffset) {
    // Frames left from the old place would otherwise be counted as frames of the new one.
    _pending = nullptr;
    _pendingFrames = 0;
    // The end itself is a place a PCM container can jump to: what lies past it (a header
    // that understated the length) is then read without decoding the file first.
    if (_reader->seeksExactly() && frameOffset <= _totalFrames && _reader->seekContainer(frameOffset)) {
        _position = -1;
        return true;
    }
    return reopen();
}

bool AudioDecoder::reopen() {
    _pending = nullptr;
    _pendingFrames = 0;
    _position = 0;
    if (_reader->open(_path) == 0) return true;
    // A failed reopen leaves the decoder closed, so it must be opened again before further use.
    close();
    return false;
}

// Decodes and drops up to frameOffset; the end of the file before it is no failure.
bool AudioDecoder::skipTo(uint32_t frameOffset) {
    while (_position < 0 || _position < frameOffset) {
        if (_pendingFrames == 0) {
            if (!refillPending()) break;
            if (_position < 0) {
                // The first chunk after a jump tells where it landed: at 9800 for a target of
                // 10000, 200 frames are dropped below.
                int64_t landed = _reader->lastPosition();
                if (landed < 0 || landed > frameOffset) {
                    // The container lost the time stamps: start over and count.
                    if (!reopen()) return false;
                    continue;
                }
                _position = landed;
            }
        }
        // Only the frames before the target are dropped; the rest of the chunk stays pending for
        // the next read.
        uint32_t count = static_cast<uint32_t>(std::min<int64_t>(_pendingFrames, frameOffset - _position));
        _pending += static_cast<size_t>(count) * _channelCount;
        _pendingFrames -= count;
        _position += count;
    }
    // The file ended right after a jump, so no chunk told the position and the target itself is
    // taken.
    if (_position < 0) _position = frameOffset;
    return true;
}

}  // namespace kite
