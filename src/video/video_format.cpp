// The container and encoders a video file's name asks for.
#include "video/video_format.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "host/terminal_text.h"

namespace {

std::string lower(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

// "H.264 or MPEG-4 part 2".
std::string labels(const std::vector<Encoder>& encoders) {
    std::string text;
    for (size_t index = 0; index < encoders.size(); ++index) {
        text += index == 0 ? "" : " or ";
        text += encoders[index].label;
    }
    return text;
}

std::optional<Encoder> first_found(const std::vector<Encoder>& encoders,
                                   const std::function<bool(std::string_view)>& has_encoder) {
    for (const Encoder& encoder : encoders) {
        if (has_encoder(encoder.name)) {
            return encoder;
        }
    }
    return std::nullopt;
}

}  // namespace

Result<VideoFormat> video_format_for(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    const std::string extension =
        dot == std::string::npos || (slash != std::string::npos && dot < slash)
            ? std::string()
            : lower(path.substr(dot));
    if (extension == ".mp4") {
        return VideoFormat{Container::kMp4,
                           ".mp4",
                           "mp4",
                           {{"libx264", "H.264"}, {"mpeg4", "MPEG-4 part 2"}},
                           {{"aac", "AAC"}}};
    }
    if (extension == ".webm") {
        return VideoFormat{Container::kWebm,
                           ".webm",
                           "webm",
                           {{"libvpx", "VP8"}, {"libvpx-vp9", "VP9"}},
                           {{"libopus", "Opus"}, {"libvorbis", "Vorbis"}}};
    }
    if (extension == ".mkv") {
        return VideoFormat{
            Container::kMkv, ".mkv", "matroska", {{"ffv1", "FFV1"}}, {{"flac", "FLAC"}}};
    }
    return Failure{printable(path) + ": a video's name ends in .mp4, .webm or .mkv"};
}

Result<EncoderChoice> choose_encoders(const VideoFormat& format,
                                      const std::function<bool(std::string_view)>& has_encoder) {
    const std::optional<Encoder> video = first_found(format.video, has_encoder);
    const std::optional<Encoder> audio = first_found(format.audio, has_encoder);
    std::string missing;
    if (!video) {
        missing = labels(format.video);
    }
    if (!audio) {
        missing += (missing.empty() ? "" : ", and no ") + labels(format.audio);
    }
    if (!missing.empty()) {
        return Failure{"this FFmpeg has no " + missing + " encoder for a " +
                       std::string(format.extension) + " video"};
    }
    return EncoderChoice{*video, *audio};
}
