#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "host/failure.h"

// Small text files the program reads for itself (the settings, the user's
// folder list) and the folders they go in; host/file_replacement writes
// them. Failures are the strerror words (or a few of the program's own), for
// the caller to put in its message.

// Reads a regular file of at most max_bytes: its text, or none when there is
// no such file. A folder, a device or a named pipe is refused (opening it
// never waits), and so is a larger file.
Result<std::optional<std::string>> read_small_file(const std::string& path, size_t max_bytes);

// Creates folder and every missing folder above it with mode (less the
// umask).
MaybeFailure make_folders(const std::string& folder, mode_t mode);

// Removes the NAME.XXXXXX files that the older saves of target wrote before
// their rename (a killed one left its file for ever), once they are over an
// hour old: a younger one may be such a save in progress.
void remove_old_temporaries(const std::string& target);

// Whether the player has made path unwritable (no write permission bit, or
// no write access): such a file is not to be replaced. False for a file that
// does not exist.
bool is_read_only(const std::string& path);
