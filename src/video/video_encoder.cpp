// A video file through Debian's FFmpeg libraries: the container, one picture
// stream and one sound stream, written as the frames come.
#include "video/video_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

#include "host/terminal_text.h"

namespace {

std::string error_text(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

// The sample format to hand the sound encoder, from those it takes: 16-bit
// as the samples are, else floats.
AVSampleFormat sample_format_for(const AVCodec* codec) {
    const AVSampleFormat* formats = codec->sample_fmts;
    if (formats == nullptr) {
        return AV_SAMPLE_FMT_S16;
    }
    for (AVSampleFormat wanted : {AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_FLT}) {
        for (const AVSampleFormat* format = formats; *format != AV_SAMPLE_FMT_NONE; ++format) {
            if (*format == wanted) {
                return wanted;
            }
        }
    }
    return formats[0];
}

// Each encoder's settings: quality for a picture of flat colours and sharp
// edges, and a speed that keeps an encode well ahead of real time.
void set_video_options(AVCodecContext* codec, std::string_view name) {
    if (name == "libx264") {
        av_opt_set(codec->priv_data, "preset", "superfast", 0);
        av_opt_set(codec->priv_data, "tune", "animation", 0);
        av_opt_set(codec->priv_data, "crf", "20", 0);
    } else if (name == "mpeg4") {
        codec->flags |= AV_CODEC_FLAG_QSCALE;
        codec->global_quality = FF_QP2LAMBDA * 3;
    } else if (name == "libvpx" || name == "libvpx-vp9") {
        av_opt_set(codec->priv_data, "deadline", "realtime", 0);
        av_opt_set(codec->priv_data, "cpu-used", "8", 0);
        av_opt_set(codec->priv_data, "crf", "10", 0);
        codec->bit_rate = 4'000'000;
        if (name == "libvpx-vp9") {
            av_opt_set(codec->priv_data, "row-mt", "1", 0);
        }
    } else if (name == "ffv1") {
        // Slices let every core encode a part of each frame.
        av_opt_set(codec->priv_data, "level", "3", 0);
        av_opt_set(codec->priv_data, "slices", "4", 0);
        av_opt_set(codec->priv_data, "slicecrc", "1", 0);
    }
}

bool lossless(std::string_view name) {
    return name == "ffv1";
}

}  // namespace

bool has_encoder(std::string_view name) {
    return avcodec_find_encoder_by_name(std::string(name).c_str()) != nullptr;
}

VideoEncoder::VideoEncoder(const VideoSpec& spec) : spec_(spec) {}

VideoEncoder::~VideoEncoder() {
    sws_freeContext(convert_);
    av_packet_free(&packet_);
    av_frame_free(&picture_);
    av_frame_free(&sound_);
    avcodec_free_context(&video_);
    avcodec_free_context(&audio_);
    if (format_ != nullptr && file_open_) {
        avio_closep(&format_->pb);
    }
    avformat_free_context(format_);
}

Failure VideoEncoder::failure(const std::string& what, int error) const {
    return Failure{printable(spec_.path) + ": " + what + ": " + error_text(error)};
}

Result<std::unique_ptr<VideoEncoder>> VideoEncoder::open(const VideoSpec& spec) {
    // FFmpeg's own notes (the encoders' statistics at the end) stay out of
    // the program's lines; its errors still come.
    av_log_set_level(AV_LOG_ERROR);
    std::unique_ptr<VideoEncoder> encoder(new VideoEncoder(spec));
    for (MaybeFailure (VideoEncoder::*step)() :
         {&VideoEncoder::open_file, &VideoEncoder::open_video, &VideoEncoder::open_audio}) {
        if (MaybeFailure problem = (encoder.get()->*step)()) {
            return *problem;
        }
    }
    AVDictionary* options = nullptr;
    if (spec.format.container == Container::kMp4) {
        // The index at the front: a player can start before the whole file
        // has come.
        av_dict_set(&options, "movflags", "+faststart", 0);
    }
    const int written = avformat_write_header(encoder->format_, &options);
    av_dict_free(&options);
    if (written < 0) {
        return encoder->failure("cannot be written", written);
    }
    encoder->header_written_ = true;
    encoder->packet_ = av_packet_alloc();
    return encoder;
}

MaybeFailure VideoEncoder::open_file() {
    const std::string muxer(spec_.format.muxer);
    int result = avformat_alloc_output_context2(&format_, nullptr, muxer.c_str(), nullptr);
    if (result < 0) {
        return failure("no " + muxer + " container in this FFmpeg", result);
    }
    // "file:" keeps a colon in the name from being read as a protocol.
    result = avio_open(&format_->pb, ("file:" + spec_.path).c_str(), AVIO_FLAG_WRITE);
    if (result < 0) {
        return failure("cannot be created", result);
    }
    file_open_ = true;
    // The container reads its file back by this name (mp4's index moved to
    // the front).
    av_freep(&format_->url);
    format_->url = av_strdup(("file:" + spec_.path).c_str());
    return std::nullopt;
}

MaybeFailure VideoEncoder::open_video() {
    const std::string name(spec_.encoders.video.name);
    const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
    video_ = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
    if (video_ == nullptr) {
        return Failure{printable(spec_.path) + ": no " + name + " encoder"};
    }
    video_->width = spec_.width;
    video_->height = spec_.height;
    video_->time_base = {1, spec_.frame_rate};
    video_->framerate = {spec_.frame_rate, 1};
    video_->thread_count = 0;  // as many as the processor has
    if (lossless(name)) {
        // The page's own pixels, as they are.
        video_->pix_fmt = AV_PIX_FMT_0RGB32;
    } else {
        video_->pix_fmt = AV_PIX_FMT_YUV420P;
        video_->gop_size = spec_.frame_rate * 5;
        // Tagged, so that every player turns it back into the same colours
        // whatever the picture's size.
        video_->colorspace = AVCOL_SPC_BT709;
        video_->color_primaries = AVCOL_PRI_BT709;
        video_->color_trc = AVCOL_TRC_BT709;
        video_->color_range = AVCOL_RANGE_MPEG;
    }
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) {
        video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    set_video_options(video_, name);
    int result = avcodec_open2(video_, codec, nullptr);
    if (result < 0) {
        return failure("the " + std::string(spec_.encoders.video.label) + " encoder cannot start",
                       result);
    }
    video_stream_ = avformat_new_stream(format_, nullptr);
    if (video_stream_ == nullptr) {
        return failure("no stream", AVERROR(ENOMEM));
    }
    video_stream_->time_base = video_->time_base;
    video_stream_->avg_frame_rate = video_->framerate;
    avcodec_parameters_from_context(video_stream_->codecpar, video_);

    picture_ = av_frame_alloc();
    picture_->format = video_->pix_fmt;
    picture_->width = spec_.width;
    picture_->height = spec_.height;
    result = av_frame_get_buffer(picture_, 0);
    if (result < 0) {
        return failure("no memory for a frame", result);
    }
    if (!lossless(name)) {
        convert_ =
            sws_getContext(spec_.width, spec_.height, AV_PIX_FMT_0RGB32, spec_.width, spec_.height,
                           AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
        if (convert_ == nullptr) {
            return failure("no colour conversion", AVERROR(EINVAL));
        }
        sws_setColorspaceDetails(convert_, sws_getCoefficients(SWS_CS_ITU709), 1,
                                 sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
    }
    return std::nullopt;
}

MaybeFailure VideoEncoder::open_audio() {
    const std::string name(spec_.encoders.audio.name);
    const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
    audio_ = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
    if (audio_ == nullptr) {
        return Failure{printable(spec_.path) + ": no " + name + " encoder"};
    }
    audio_->sample_rate = spec_.sample_rate;
    audio_->sample_fmt = sample_format_for(codec);
    av_channel_layout_default(&audio_->ch_layout, 1);
    audio_->time_base = {1, spec_.sample_rate};
    audio_->bit_rate = name == "flac" ? 0 : 96'000;
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) {
        audio_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    int result = avcodec_open2(audio_, codec, nullptr);
    if (result < 0) {
        return failure("the " + std::string(spec_.encoders.audio.label) + " encoder cannot start",
                       result);
    }
    audio_stream_ = avformat_new_stream(format_, nullptr);
    if (audio_stream_ == nullptr) {
        return failure("no stream", AVERROR(ENOMEM));
    }
    audio_stream_->time_base = audio_->time_base;
    avcodec_parameters_from_context(audio_stream_->codecpar, audio_);
    if (audio_->frame_size > 0) {
        sound_frame_size_ = audio_->frame_size;
    }
    sound_ = av_frame_alloc();
    sound_->format = audio_->sample_fmt;
    sound_->sample_rate = audio_->sample_rate;
    sound_->nb_samples = sound_frame_size_;
    av_channel_layout_copy(&sound_->ch_layout, &audio_->ch_layout);
    result = av_frame_get_buffer(sound_, 0);
    if (result < 0) {
        return failure("no memory for the sound", result);
    }
    return std::nullopt;
}

MaybeFailure VideoEncoder::add_frame(const uint32_t* pixels, int stride, bool unchanged) {
    if (!unchanged || frames_ == 0) {
        // The encoder may still hold the last frame: a new buffer then.
        int result = av_frame_make_writable(picture_);
        if (result < 0) {
            return failure("no memory for a frame", result);
        }
        const auto* bytes = reinterpret_cast<const uint8_t*>(pixels);
        const int line = stride * 4;
        if (convert_ != nullptr) {
            sws_scale(convert_, &bytes, &line, 0, spec_.height, picture_->data, picture_->linesize);
        } else {
            av_image_copy_plane(picture_->data[0], picture_->linesize[0], bytes, line,
                                spec_.width * 4, spec_.height);
        }
    }
    picture_->pts = frames_++;
    return encode(video_, video_stream_, picture_);
}

MaybeFailure VideoEncoder::add_sound(const int16_t* samples, size_t count) {
    waiting_.insert(waiting_.end(), samples, samples + count);
    const auto frame_size = static_cast<size_t>(sound_frame_size_);
    while (waiting_.size() >= frame_size) {
        if (MaybeFailure problem = encode_sound_frame(sound_frame_size_)) {
            return problem;
        }
        waiting_.erase(waiting_.begin(), waiting_.begin() + sound_frame_size_);
    }
    return std::nullopt;
}

MaybeFailure VideoEncoder::encode_sound_frame(int count) {
    int result = av_frame_make_writable(sound_);
    if (result < 0) {
        return failure("no memory for the sound", result);
    }
    // The first count samples waiting; the last frame is filled up with
    // silence.
    const int frame_size = sound_frame_size_;
    for (int at = 0; at < frame_size; ++at) {
        const int16_t sample = at < count ? waiting_[static_cast<size_t>(at)] : 0;
        if (audio_->sample_fmt == AV_SAMPLE_FMT_S16) {
            reinterpret_cast<int16_t*>(sound_->data[0])[at] = sample;
        } else {
            reinterpret_cast<float*>(sound_->data[0])[at] = static_cast<float>(sample) / 32768.0f;
        }
    }
    sound_->pts = samples_;
    samples_ += frame_size;
    return encode(audio_, audio_stream_, sound_);
}

MaybeFailure VideoEncoder::encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    int result = avcodec_send_frame(codec, frame);
    if (result < 0) {
        return failure("cannot be encoded", result);
    }
    for (;;) {
        result = avcodec_receive_packet(codec, packet_);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
            return std::nullopt;
        }
        if (result < 0) {
            return failure("cannot be encoded", result);
        }
        av_packet_rescale_ts(packet_, codec->time_base, stream->time_base);
        packet_->stream_index = stream->index;
        result = av_interleaved_write_frame(format_, packet_);
        if (result < 0) {
            return failure("cannot be written", result);
        }
    }
}

MaybeFailure VideoEncoder::finish() {
    if (!waiting_.empty()) {
        if (MaybeFailure problem = encode_sound_frame(static_cast<int>(waiting_.size()))) {
            return problem;
        }
        waiting_.clear();
    }
    if (MaybeFailure problem = encode(video_, video_stream_, nullptr)) {
        return problem;
    }
    if (MaybeFailure problem = encode(audio_, audio_stream_, nullptr)) {
        return problem;
    }
    int result = av_write_trailer(format_);
    if (result < 0) {
        return failure("cannot be written", result);
    }
    file_open_ = false;
    result = avio_closep(&format_->pb);
    if (result < 0) {
        return failure("cannot be written", result);
    }
    return std::nullopt;
}
