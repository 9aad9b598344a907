#include "audio/codecs/LibavAudioStreamReader.h"

#include <mutex>
#include <new>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}

namespace kite {

namespace {

// Rates above this are not audio any device plays; refusing them keeps a falsified header
// from sizing 0.1-second chunks in gigabytes.
constexpr int kMaxSampleRate = 768000;

// The library's own warnings would land on standard error for every damaged file the game
// ships; failures are reported by the decoder's own lines instead.
void quietLibraryLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

bool isPcmCodec(AVCodecID id) { return id >= AV_CODEC_ID_PCM_S16LE && id < AV_CODEC_ID_ADPCM_IMA_QT; }

}  // namespace

LibavAudioStreamReader::~LibavAudioStreamReader() { close(); }

int LibavAudioStreamReader::open(const std::string& path) {
    close();
    quietLibraryLog();
    // Paths come from game scripts and downloads: read them as files only, never as the
    // library's network, pipe or concatenation URLs that a name like "http:..." or
    // "concat:..." would otherwise select.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    std::string url = "file:" + path;
    int error = avformat_open_input(&_format, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (error < 0) return error;
    error = avformat_find_stream_info(_format, nullptr);
    if (error >= 0) error = av_find_best_stream(_format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (error < 0) {
        close();
        return error;
    }
    _streamIndex = error;
    for (unsigned i = 0; i < _format->nb_streams; ++i) {
        if (static_cast<int>(i) != _streamIndex) _format->streams[i]->discard = AVDISCARD_ALL;
    }
    error = openCodec();
    if (error < 0) {
        close();
        return error;
    }
    return 0;
}

int LibavAudioStreamReader::openCodec() {
    AVStream* stream = _format->streams[_streamIndex];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (decoder == nullptr) return AVERROR_DECODER_NOT_FOUND;
    _codec = avcodec_alloc_context3(decoder);
    if (_codec == nullptr) return AVERROR(ENOMEM);
    int error = avcodec_parameters_to_context(_codec, stream->codecpar);
    if (error < 0) return error;
    _codec->thread_count = 1;
    error = avcodec_open2(_codec, decoder, nullptr);
    if (error < 0) return error;
    _channelCount = _codec->ch_layout.nb_channels;
    _sampleRate = _codec->sample_rate;
    if (_channelCount <= 0 || _sampleRate <= 0 || _sampleRate > kMaxSampleRate) return AVERROR_INVALIDDATA;
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
        _announcedFrames = av_rescale_q(stream->duration, stream->time_base, AVRational{1, _sampleRate});
    } else if (_format->duration != AV_NOPTS_VALUE && _format->duration > 0) {
        _announcedFrames = av_rescale(_format->duration, _sampleRate, AV_TIME_BASE);
    }
    _exactSeek = isPcmCodec(_codec->codec_id);
    _packet = av_packet_alloc();
    _frame = av_frame_alloc();
    if (_packet == nullptr || _frame == nullptr) return AVERROR(ENOMEM);
    return 0;
}

void LibavAudioStreamReader::close() {
    swr_free(&_resampler);
    av_frame_free(&_frame);
    av_packet_free(&_packet);
    avcodec_free_context(&_codec);
    avformat_close_input(&_format);
    _streamIndex = -1;
    _channelCount = 0;
    _sampleRate = 0;
    _announcedFrames = -1;
    _lastPosition = -1;
    _exactSeek = false;
    _draining = false;
    _converted.clear();
}

uint32_t LibavAudioStreamReader::decodeNext(const int16_t** samples) {
    if (_codec == nullptr) return 0;
    for (;;) {
        int error = receiveFrame();
        if (error == 0) {
            // The frame stays referenced until the next receive, so its samples may be
            // handed out without a copy.
            uint32_t frames = convertFrame(samples);
            if (frames > 0) return frames;
            continue;
        }
        if (error != AVERROR(EAGAIN)) return 0;
    }
}

// 0 with a frame in _frame, EAGAIN when the caller should ask again, anything else at
// the end of the stream.
int LibavAudioStreamReader::receiveFrame() {
    int error = avcodec_receive_frame(_codec, _frame);
    if (error != AVERROR(EAGAIN)) return error;
    if (_draining) return AVERROR_EOF;
    error = av_read_frame(_format, _packet);
    if (error < 0) {
        // End of file or a damaged tail: what the decoder still holds is the rest.
        _draining = true;
        avcodec_send_packet(_codec, nullptr);
        return AVERROR(EAGAIN);
    }
    if (_packet->stream_index == _streamIndex) {
        // A packet the decoder refuses is skipped, as players skip a damaged frame.
        avcodec_send_packet(_codec, _packet);
    }
    av_packet_unref(_packet);
    return AVERROR(EAGAIN);
}

uint32_t LibavAudioStreamReader::convertFrame(const int16_t** samples) {
    // A stream that changes its shape midway cannot continue the PCM already handed out.
    if (_frame->ch_layout.nb_channels != _channelCount || _frame->sample_rate != _sampleRate) return 0;
    if (_frame->nb_samples <= 0) return 0;
    _lastPosition = framePosition();
    auto format = static_cast<AVSampleFormat>(_frame->format);
    if (format == AV_SAMPLE_FMT_S16) {
        *samples = reinterpret_cast<const int16_t*>(_frame->data[0]);
        return static_cast<uint32_t>(_frame->nb_samples);
    }
    if (_resampler == nullptr && openResampler() < 0) return 0;
    _converted.resize(static_cast<size_t>(_frame->nb_samples) * _channelCount);
    auto* out = reinterpret_cast<uint8_t*>(_converted.data());
    int converted = swr_convert(_resampler, &out, _frame->nb_samples,
                                const_cast<const uint8_t**>(_frame->extended_data), _frame->nb_samples);
    if (converted <= 0) return 0;
    *samples = _converted.data();
    return static_cast<uint32_t>(converted);
}

int LibavAudioStreamReader::openResampler() {
    AVChannelLayout layout;
    if (_frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        av_channel_layout_default(&layout, _channelCount);
    } else if (av_channel_layout_copy(&layout, &_frame->ch_layout) < 0) {
        return AVERROR(ENOMEM);
    }
    // Same layout and rate on both sides: only the sample format changes.
    int error = swr_alloc_set_opts2(&_resampler, &layout, AV_SAMPLE_FMT_S16, _sampleRate, &layout,
                                    static_cast<AVSampleFormat>(_frame->format), _sampleRate, 0, nullptr);
    av_channel_layout_uninit(&layout);
    if (error >= 0) error = swr_init(_resampler);
    if (error < 0) swr_free(&_resampler);
    return error;
}

int64_t LibavAudioStreamReader::framePosition() const {
    int64_t stamp = _frame->best_effort_timestamp;
    if (stamp == AV_NOPTS_VALUE) stamp = _frame->pts;
    if (stamp == AV_NOPTS_VALUE) return -1;
    const AVStream* stream = _format->streams[_streamIndex];
    if (stream->start_time != AV_NOPTS_VALUE) stamp -= stream->start_time;
    return av_rescale_q(stamp, stream->time_base, AVRational{1, _sampleRate});
}

bool LibavAudioStreamReader::seekContainer(int64_t frame) {
    if (_codec == nullptr) return false;
    const AVStream* stream = _format->streams[_streamIndex];
    int64_t stamp = av_rescale_q(frame, AVRational{1, _sampleRate}, stream->time_base);
    if (stream->start_time != AV_NOPTS_VALUE) stamp += stream->start_time;
    if (avformat_seek_file(_format, _streamIndex, INT64_MIN, stamp, stamp, 0) < 0) return false;
    avcodec_flush_buffers(_codec);
    _draining = false;
    return true;
}

}  // namespace kite

// The module's entry point, found by name when the first reader is made.
extern "C" __attribute__((visibility("default"))) kite::AudioStreamReader* kite_make_audio_stream_reader() {
    return new (std::nothrow) kite::LibavAudioStreamReader();
}
