#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "host/failure.h"
#include "host/file_paths.h"

// Small text files the program reads and writes for itself (the settings,
// the user's folder list), and the folders they go in. Failures are the
// strerror words (or a few of the program's own), for the caller to put in
// its message.

// Reads a regular file of at most max_bytes: its text, or none when there is
// no such file. A folder, a device or a named pipe is refused (opening it
// never waits), and so is a larger file.
Result<std::optional<std::string>> read_small_file(const std::string& path, size_t max_bytes);

// Creates folder and every missing folder above it with mode (less the
// umask).
MaybeFailure make_folders(const std::string& folder, mode_t mode);

// Replaces path's contents with contents, or leaves the file as it was: the
// text goes to a new file beside it, which is flushed to the disk and then
// renamed over it, so that a crash or a full disk never leaves a
// half-written file. A path that is a symbolic link is followed, and its
// target replaced in the target's folder; the file keeps its mode (a new one
// gets 0666 less the umask). The new file is temporary_file_name(the
// target), held locked while it is written: one left by a save that was
// killed is removed, one that another program is writing is left to it (a
// failure), and so is one of the older random names (".XXXXXX") that is over
// an hour old.
MaybeFailure write_file_atomically(const std::string& path, const std::string& contents);

// Where write_file_atomically writes before the rename.
std::string temporary_file_name(const std::string& target);

// Whether the player has made path unwritable (no write permission bit, or
// no write access): such a file is not to be replaced. False for a file that
// does not exist.
bool is_read_only(const std::string& path);
