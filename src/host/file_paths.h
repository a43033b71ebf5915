#pragma once

#include <string>

#include "host/failure.h"

// Paths of the files the program replaces as a whole (the settings, a
// recording): where the new file must go so that the rename lands on what
// the player named.

// The folder part of a path ("/" for a file at the root, "." for none).
std::string parent_folder(const std::string& path);

// The file a path names once symbolic links in its last part are followed,
// so that a file replaced through a link replaces the link's target and the
// link stays; path itself when it is no link (or does not exist). A chain
// of more than 40 links, or one that cannot be read, is a failure.
Result<std::string> link_target(const std::string& path);
