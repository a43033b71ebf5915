// boxing-video: what boxing --replay FILE --video OUT runs, the only
// program that loads FFmpeg's libraries.
#include <cstdio>
#include <string>
#include <vector>

#include "desktop/command_line.h"
#include "desktop/stop_signals.h"
#include "video/video_render.h"

int main(int argc, char** argv) {
    const StopSignals stop_signals;
    const Result<CommandLine> command_line =
        parse_command_line(std::vector<std::string>(argv + 1, argv + argc), current_folder());
    if (!command_line.ok() || !command_line.value().video_file) {
        std::fprintf(stderr, "boxing: %s\n%s\n",
                     command_line.ok() ? "boxing-video makes a video: --replay FILE --video OUT"
                                       : command_line.failure().message.c_str(),
                     kTryHelp);
        return 2;
    }
    const CommandLine& options = command_line.value();
    const VideoRequest video{*options.replay_file, *options.video_file, options.scale.value_or(2),
                             options.look.value_or(Look::kSharp)};
    return render_video(
        video, [&stop_signals] { return stop_signals.received() != 0; }, stderr);
}
