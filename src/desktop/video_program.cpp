// Finding the program that makes videos, and running it in this one's place.
#include "desktop/video_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/file_paths.h"
#include "host/terminal_text.h"

namespace {

std::string own_executable() {
    std::vector<char> buffer(4096);
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    return length > 0 ? std::string(buffer.data(), static_cast<size_t>(length)) : std::string();
}

}  // namespace

std::vector<std::string> video_program_places(const std::string& exe) {
    const std::string folder = parent_folder(exe);
    return {folder + "/boxing-video", folder + "/" + BOXING_VIDEO_PROGRAM_FROM_GAMES};
}

std::string run_video_program(const std::vector<std::string>& arguments) {
    std::string tried;
    for (const std::string& place : video_program_places(own_executable())) {
        std::vector<std::string> copies = arguments;
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(place.c_str()));
        for (std::string& argument : copies) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        ::execv(place.c_str(), argv.data());
        tried += (tried.empty() ? "" : ", ") + printable(place) + " (" + std::strerror(errno) + ")";
    }
    return "--video needs the program that makes videos, boxing-video, which is not there: " +
           tried;
}
