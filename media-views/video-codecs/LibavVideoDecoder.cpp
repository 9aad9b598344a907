/*
 * Reads a video with libav and hands out BGRA pictures one at a time, with the sound gathered
 * along the way as 16-bit stereo. `open` must succeed before `nextFrame` or `seek` does anything.
 * `nextFrame` feeds packets to the codecs until a picture comes out, and sound packets met on the
 * way add to `_samples`, which `takeSamples` empties. Both kinds of packet are decoded into the
 * same `_decoded` frame, so each user releases its content before the next. After a seek,
 * `_skipBefore` holds back pictures and sound from before the requested time.
 */
#include "media-views/video-codecs/LibavVideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <new>

namespace kite {

namespace {

// Returns an opened codec context that the caller must free, or null when there is no decoder for
// the stream or it will not open.
AVCodecContext* openCodec(AVStream* stream) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr) return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (context == nullptr) return nullptr;
    // One decoding thread: the player already decodes off the main thread, and frame
    // threads would hold pictures back, breaking the one-frame-ahead promise.
    context->thread_count = 1;
    // The stream's parameters must be in the context before it is opened, since the decoder sets
    // itself up from them.
    if (avcodec_parameters_to_context(context, stream->codecpar) < 0 || avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return nullptr;
    }
    return context;
}

}  // namespace

LibavVideoDecoder::~LibavVideoDecoder() { close(); }

// Can be called at any stage of opening, and again afterwards: the libav calls accept null and,
// given the address of a pointer, reset it.
void LibavVideoDecoder::close() {
    sws_freeContext(_scaler);
    // `sws_freeContext` takes the bare pointer, so this member has to be cleared by hand.
    _scaler = nullptr;
    swr_free(&_resampler);
    av_packet_free(&_packet);
    av_frame_free(&_decoded);
    avcodec_free_context(&_videoCodec);
    avcodec_free_context(&_audioCodec);
    avformat_close_input(&_format);
}

// Any earlier source is closed first. `abandoned`, when given, must stay alive while this source
// is open, because libav keeps its address and polls it during blocking reads.
bool LibavVideoDecoder::open(const std::string& source, const std::atomic<bool>* abandoned) {
    // A damaged stream is the player's failure to report, not lines of libav's own.
    static const bool quiet = (av_log_set_level(AV_LOG_FATAL), true);
    (void)quiet;
    close();
    if (source.empty()) return false;
    _format = avformat_alloc_context();
    if (_format == nullptr) return false;
    if (abandoned != nullptr) {
        _format->interrupt_callback.callback = [](void* flag) -> int {
            // A result of 1 makes libav give up the blocking operation, which then fails like any
            // other read.
            return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
        };
        _format->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(abandoned);
    }
    // On failure libavformat frees the context it was given.
    if (avformat_open_input(&_format, source.c_str(), nullptr, nullptr) < 0) return false;
    // A source without a usable video stream fails as a whole.
    if (avformat_find_stream_info(_format, nullptr) < 0 || !openVideo()) {
        close();
        return false;
    }
    // Sound is optional, so there is no result to check: without it the video plays silent.
    openAudio();
    _decoded = av_frame_alloc();
    _packet = av_packet_alloc();
    if (_decoded == nullptr || _packet == nullptr) {
        close();
        return false;
    }
    if (_format->duration > 0) {
        // The container's duration counts microseconds: 12,500,000 is 12.5 seconds. If it is
        // missing, the video stream's own duration is used, in that stream's time base: 900,000
        // ticks of 1/90000 are 10 seconds.
        _duration = static_cast<double>(_format->duration) / AV_TIME_BASE;
    } else {
        AVStream* stream = _format->streams[_videoStream];
        if (stream->duration > 0) _duration = stream->duration * av_q2d(stream->time_base);
    }
    return true;
}

bool LibavVideoDecoder::openVideo() {
    _videoStream = av_find_best_stream(_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (_videoStream < 0) return false;
    _videoCodec = openCodec(_format->streams[_videoStream]);
    return _videoCodec != nullptr && _videoCodec->width > 0 && _videoCodec->height > 0;
}

void LibavVideoDecoder::openAudio() {
    // Naming the video stream as related makes libav prefer sound from the same program.
    _audioStream = av_find_best_stream(_format, AVMEDIA_TYPE_AUDIO, -1, _videoStream, nullptr, 0);
    if (_audioStream < 0) return;
    _audioCodec = openCodec(_format->streams[_audioStream]);
    if (_audioCodec == nullptr) return;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    _sampleRate = _audioCodec->sample_rate;
    // The output keeps the source's sample rate. Only the channel layout and the sample format
    // change, to interleaved 16-bit stereo.
    if (swr_alloc_set_opts2(&_resampler, &stereo, AV_SAMPLE_FMT_S16, _sampleRate, &_audioCodec->ch_layout,
                            _audioCodec->sample_fmt, _audioCodec->sample_rate, 0, nullptr) < 0 ||
        swr_init(_resampler) < 0) {
        swr_free(&_resampler);
        // Freeing the codec too keeps one rule: a non-null `_audioCodec` means that the resampler
        // is ready. `nextFrame` tests only the codec.
        avcodec_free_context(&_audioCodec);
    }
}

// Seconds from the start of the video stream: with a time base of 1/90000 and a start of 3000, a
// timestamp of 93000 gives 1.0. A picture without a timestamp counts as 0.
double LibavVideoDecoder::videoTime(int64_t pts) const {
    if (pts == AV_NOPTS_VALUE) return 0.0;
    AVStream* stream = _format->streams[_videoStream];
    const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    return static_cast<double>(pts - start) * av_q2d(stream->time_base);
}

bool LibavVideoDecoder::nextFrame(VideoFrame& frame) {
    if (_format == nullptr) return false;
    for (;;) {
        // Pictures the codec already holds are taken before more input is read, so the codec has
        // room for the next packet.
        if (receiveVideo(frame)) return true;
        // Checked after `receiveVideo`, so the pictures still inside the codec come out before the
        // end is reported.
        if (_inputEnded) return false;
        const int read = av_read_frame(_format, _packet);
        if (read < 0) {
            _inputEnded = true;
            // A null packet tells the codec that no more input follows, and it then releases the
            // pictures it was holding back. A read error is treated in the same way as the end of
            // the file.
            avcodec_send_packet(_videoCodec, nullptr);
            continue;
        }
        if (_packet->stream_index == _videoStream) {
            avcodec_send_packet(_videoCodec, _packet);
        } else if (_packet->stream_index == _audioStream && _audioCodec != nullptr) {
            decodeAudio(_packet);
        }
        // `av_read_frame` gives out a new reference each time, so every packet is released,
        // including those of other streams.
        av_packet_unref(_packet);
    }
}

bool LibavVideoDecoder::receiveVideo(VideoFrame& frame) {
    while (avcodec_receive_frame(_videoCodec, _decoded) == 0) {
        const double time = videoTime(_decoded->best_effort_timestamp);
        // The small margin absorbs rounding: after a seek to 2.0, a picture computed at 1.9999999
        // is still shown.
        const bool skipped = time + 1e-6 < _skipBefore;
        const bool converted = !skipped && convert(frame);
        if (converted) frame.time = time;
        av_frame_unref(_decoded);
        if (converted) {
            // The first picture shown ends the skipping, for sound as well. Until then, pictures
            // that are skipped or cannot be converted are passed over.
            _skipBefore = -1.0;
            return true;
        }
    }
    return false;
}

bool LibavVideoDecoder::convert(VideoFrame& frame) {
    const int width = _decoded->width;
    const int height = _decoded->height;
    if (width <= 0 || height <= 0) return false;
    // The scaler is reused while size and pixel format stay the same and rebuilt when either
    // changes in the middle of the stream.
    _scaler = sws_getCachedContext(_scaler, width, height, static_cast<AVPixelFormat>(_decoded->format), width, height,
                                   AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (_scaler == nullptr) return false;
    frame.width = width;
    frame.height = height;
    // Four bytes a pixel with no padding between rows: 1280 by 720 has a stride of 5120 and takes
    // 3,686,400 bytes.
    frame.pixels.resize(static_cast<size_t>(width) * 4 * static_cast<size_t>(height));
    uint8_t* planes[4] = {frame.pixels.data(), nullptr, nullptr, nullptr};
    int strides[4] = {width * 4, 0, 0, 0};
    sws_scale(_scaler, _decoded->data, _decoded->linesize, 0, height, planes, strides);
    return true;
}

void LibavVideoDecoder::decodeAudio(AVPacket* packet) {
    if (avcodec_send_packet(_audioCodec, packet) < 0) return;
    while (avcodec_receive_frame(_audioCodec, _decoded) == 0) {
        AVStream* stream = _format->streams[_audioStream];
        const double time = _decoded->best_effort_timestamp == AV_NOPTS_VALUE
                                ? 0.0
                                : _decoded->best_effort_timestamp * av_q2d(stream->time_base);
        // An upper bound on the samples per channel that the resampler may give, used to make room
        // before converting.
        const int capacity = swr_get_out_samples(_resampler, _decoded->nb_samples);
        if (capacity > 0 && time + 1e-6 >= _skipBefore) {
            // Only the first block sets the start time. Later blocks are appended to it until
            // `takeSamples` empties the buffer.
            if (_samples.empty()) _samplesStart = time;
            const size_t at = _samples.size();
            _samples.resize(at + static_cast<size_t>(capacity) * 2);
            uint8_t* out = reinterpret_cast<uint8_t*>(_samples.data() + at);
            const int made = swr_convert(_resampler, &out, capacity, const_cast<const uint8_t**>(_decoded->extended_data),
                                         _decoded->nb_samples);
            // Trims the room to what was really written, two values a sample: with a capacity of
            // 1056 and 1024 made, 2112 new values shrink to 2048. An error leaves the buffer as it
            // was.
            _samples.resize(at + static_cast<size_t>(made > 0 ? made : 0) * 2);
        }
        av_frame_unref(_decoded);
    }
}

std::vector<int16_t> LibavVideoDecoder::takeSamples(double* startTime) {
    *startTime = _samplesStart;
    // The swap leaves `_samples` empty, so the next decoded block records a new start time. The
    // start time means something only when the result is not empty.
    std::vector<int16_t> taken;
    taken.swap(_samples);
    return taken;
}

bool LibavVideoDecoder::seek(double seconds) {
    if (_format == nullptr) return false;
    AVStream* stream = _format->streams[_videoStream];
    const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    // Converts seconds into the stream's ticks, the reverse of `videoTime`: 2.5 seconds at 1/90000
    // is 225,000 ticks past the start.
    const int64_t target = start + static_cast<int64_t>(std::llround(seconds / av_q2d(stream->time_base)));
    // On failure nothing has been changed yet, so decoding can go on from the old position.
    if (av_seek_frame(_format, _videoStream, target, AVSEEK_FLAG_BACKWARD) < 0) return false;
    // The codecs still hold data from the old position. Flushing drops it, and also lets a codec
    // that was told the input had ended accept packets again.
    avcodec_flush_buffers(_videoCodec);
    if (_audioCodec != nullptr) avcodec_flush_buffers(_audioCodec);
    _inputEnded = false;
    _samples.clear();
    // The seek lands on the key frame before the time: what lies between is decoded and dropped.
    _skipBefore = seconds;
    return true;
}

}  // namespace kite

// The module's entry point, found by name when the first decoder is made.
extern "C" __attribute__((visibility("default"))) kite::VideoDecoder* kite_make_video_decoder() {
    // The caller owns the returned decoder, which is null when memory runs out. C linkage keeps
    // the function's name unmangled, as the lookup by name needs.
    return new (std::nothrow) kite::LibavVideoDecoder();
}
