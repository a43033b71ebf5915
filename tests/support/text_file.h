#pragma once

#include <fstream>
#include <sstream>
#include <string>

// A file's whole contents as bytes ("" for a file that cannot be read), and
// a file written with exactly these bytes: what the file tests set up and
// look at.
inline std::string read_text(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

inline void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}
