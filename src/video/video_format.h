#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/failure.h"

// What a video file is made of, by the end of its name: the container and
// the encoders, each the best of Debian's FFmpeg that a player of that kind
// of file plays.
enum class Container {
    kMp4,   // H.264 (else MPEG-4 part 2) and AAC in yuv420p: any player, any site
    kWebm,  // VP8 (else VP9) and Opus (else Vorbis): the web's own
    kMkv,   // FFV1 and FLAC: lossless, frame for frame the page's pixels
};

// An encoder by its FFmpeg name, with the name a person knows it by.
struct Encoder {
    std::string_view name;
    std::string_view label;

    bool operator==(const Encoder&) const = default;
};

struct VideoFormat {
    Container container;
    std::string_view extension;  // ".mp4"
    std::string_view muxer;      // FFmpeg's name of the container
    // Best first: the first that this FFmpeg has is used.
    std::vector<Encoder> video;
    std::vector<Encoder> audio;
};

// The format of a video file from its name's end (.mp4, .webm or .mkv, in
// any case); a failure for any other.
Result<VideoFormat> video_format_for(const std::string& path);

struct EncoderChoice {
    Encoder video;
    Encoder audio;
};

// The first encoder of each kind that has_encoder(name) finds; a failure
// naming the missing ones when a kind has none.
Result<EncoderChoice> choose_encoders(const VideoFormat& format,
                                      const std::function<bool(std::string_view)>& has_encoder);
