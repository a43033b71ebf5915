#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/failure.h"
#include "video/video_format.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

// What a video is made of: where FFmpeg writes it, the format and encoders,
// the picture's size and the rates.
struct VideoSpec {
    std::string path;
    VideoFormat format;
    EncoderChoice encoders;
    int width = 0;
    int height = 0;
    int frame_rate = 30;
    int sample_rate = 48000;
};

// Whether this FFmpeg has an encoder of that name.
bool has_encoder(std::string_view name);

// Encodes pictures and mono 16-bit sound into a video file through
// libavformat, libavcodec and libswscale, frame by frame: nothing is kept
// but the frame being encoded and the sound of less than one audio frame.
class VideoEncoder {
  public:
    static Result<std::unique_ptr<VideoEncoder>> open(const VideoSpec& spec);
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // The next frame: width x height pixels in the Palette's layout
    // (0x..RRGGBB), stride pixels a row. unchanged: the same picture as the
    // frame before (it is not converted again).
    MaybeFailure add_frame(const uint32_t* pixels, int stride, bool unchanged);
    // The sound that follows what was added so far.
    MaybeFailure add_sound(const int16_t* samples, size_t count);
    // The last of the sound, what the encoders still hold, and the file's
    // end; then the file is closed.
    MaybeFailure finish();

    int64_t frames() const { return frames_; }

  private:
    explicit VideoEncoder(const VideoSpec& spec);
    MaybeFailure open_file();
    MaybeFailure open_video();
    MaybeFailure open_audio();
    // Sends one frame (null: the end) and writes every packet that comes.
    MaybeFailure encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame);
    MaybeFailure encode_sound_frame(int count);
    Failure failure(const std::string& what, int error) const;

    VideoSpec spec_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    AVStream* video_stream_ = nullptr;
    AVStream* audio_stream_ = nullptr;
    AVFrame* picture_ = nullptr;
    AVFrame* sound_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* convert_ = nullptr;
    bool file_open_ = false;
    bool header_written_ = false;
    int64_t frames_ = 0;
    int64_t samples_ = 0;
    // Samples waiting for a whole audio frame.
    std::vector<int16_t> waiting_;
    int sound_frame_size_ = 1024;
};
