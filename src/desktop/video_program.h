#pragma once

#include <string>
#include <vector>

// Videos are made by a program of their own, boxing-video, the only one
// that loads FFmpeg's libraries: the game starts without them. It lies
// beside this program in a build folder, and where it is installed
// (libexec/boxing) relative to this program's folder (games) otherwise.

// Where to look for it, first to last, for this program at exe.
std::vector<std::string> video_program_places(const std::string& exe);

// Runs it in this process's place with these arguments (argv[1..]);
// returns only when it cannot be run, with the message to tell.
std::string run_video_program(const std::vector<std::string>& arguments);
