#pragma once

#include <string>

// The program's version, as --version shows it and a recording names the
// program that made it.
std::string program_version();
