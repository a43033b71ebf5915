#pragma once

#include <sys/types.h>
#include <string>

#include "host/file_paths.h"

// Small text files the program reads and writes for itself (the settings,
// the user's folder list), and the folders they go in.

// What reading a small file gave: its text, or why there is none.
struct FileText {
    std::string text;
    bool missing = false;  // no such file (nothing to report)
    std::string error;     // any other failure, as strerror words

    bool ok() const { return !missing && error.empty(); }
};

// Reads a regular file of at most max_bytes. A folder, a device or a named
// pipe is refused (opening it never waits), and so is a larger file.
FileText read_small_file(const std::string& path, size_t max_bytes);

// Creates folder and every missing folder above it with mode (less the
// umask); an error as strerror words, or empty.
std::string make_folders(const std::string& folder, mode_t mode);

// Replaces path's contents with contents, or leaves the file as it was: the
// text goes to a new file in the same folder, which is flushed to the disk
// and then renamed over path, so that a crash or a full disk never leaves a
// half-written file. An error as strerror words, or empty.
std::string write_file_atomically(const std::string& path, const std::string& contents);
