#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <string_view>

#include "host/file_descriptor.h"

// A file in memory that holds text, to be read from its start: a recording
// as a reader meets it, with no file on the disk.
inline FileDescriptor memory_file(std::string_view text) {
    FileDescriptor file(memfd_create("memory", MFD_CLOEXEC));
    while (!text.empty()) {
        const ssize_t written = ::write(file.get(), text.data(), text.size());
        if (written <= 0) {
            break;
        }
        text.remove_prefix(static_cast<size_t>(written));
    }
    ::lseek(file.get(), 0, SEEK_SET);
    return file;
}
