// The recording's file on the disk: its temporary name, its lock, one write
// an entry and the rename at the end.
#include "session/recording_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/file_paths.h"
#include "host/terminal_text.h"
#include "session/recording.h"

namespace {

std::string why(int error) {
    return std::strerror(error);
}

// The fd's file is taken by a running game when its lock is held elsewhere.
bool locked_elsewhere(int fd) {
    return ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

}  // namespace

std::string RecordingFile::temporary_name(const std::string& path) {
    return path + ".part";
}

Result<std::unique_ptr<RecordingFile>> RecordingFile::create(const std::string& path,
                                                             std::string_view program_version) {
    Result<std::string> target = link_target(path);
    if (!target.ok()) {
        return target.failure();
    }
    const std::string temporary = temporary_name(target.value());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        if (error != EEXIST) {
            return Failure{printable(temporary) + ": cannot be created: " + why(error)};
        }
        const int other = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
        const bool running = other >= 0 && locked_elsewhere(other);
        if (other >= 0) {
            ::close(other);
        }
        if (running) {
            return Failure{printable(path) + ": another game is recording into it"};
        }
        return Failure{printable(temporary) +
                       " is left from a recording whose game did not end: replay it, "
                       "rename or remove it, then record again"};
    }
    // Held until the descriptor closes: a second game sees it taken.
    ::flock(fd, LOCK_EX | LOCK_NB);
    auto file =
        std::make_unique<RecordingFile>(fd, printable(temporary), temporary, target.value());
    const std::string header = header_lines(program_version);
    const ssize_t written = ::write(fd, header.data(), header.size());
    if (written != static_cast<ssize_t>(header.size())) {
        const int error = written < 0 ? errno : ENOSPC;
        ::unlink(temporary.c_str());
        return Failure{printable(temporary) + ": cannot be written: " + why(error)};
    }
    file->size_ = written;
    return file;
}

RecordingFile::RecordingFile(int fd, std::string name, std::string temporary, std::string path)
    : fd_(fd), name_(std::move(name)), temporary_(std::move(temporary)), path_(std::move(path)) {}

RecordingFile::~RecordingFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool RecordingFile::write(const std::string& lines) {
    if (failed_ || fd_ < 0) {
        return false;
    }
    ssize_t written = 0;
    do {
        written = ::write(fd_, lines.data(), lines.size());
    } while (written < 0 && errno == EINTR);
    if (written == static_cast<ssize_t>(lines.size())) {
        size_ += written;
        recorded_ = true;
        return true;
    }
    const int error = written < 0 ? errno : ENOSPC;
    if (written > 0) {
        // Part of an entry is no entry: the file ends with the one before.
        if (::ftruncate(fd_, size_) != 0) {
            // Left as it is, the reader takes the cut line as the end.
        }
    }
    failed_ = true;
    std::fprintf(stderr,
                 "boxing: %s: cannot be written: %s; the rest of the game is not recorded\n",
                 name_.c_str(), why(error).c_str());
    return false;
}

MaybeFailure RecordingFile::finish() {
    if (fd_ < 0) {
        return std::nullopt;
    }
    const bool flushed = ::fsync(fd_) == 0 || errno == EINVAL;
    const int flush_error = errno;
    if (path_.empty()) {
        ::close(fd_);
        fd_ = -1;
        return std::nullopt;
    }
    if (!recorded_) {
        // The game never started (no window, say): an earlier recording of
        // that name is worth more than a header.
        ::unlink(temporary_.c_str());
        ::close(fd_);
        fd_ = -1;
        return std::nullopt;
    }
    // The lock goes with the descriptor, after the rename: a game that
    // starts meanwhile finds NAME.part gone or still taken, never stale.
    if (!flushed) {
        ::close(fd_);
        fd_ = -1;
        return Failure{name_ + ": cannot be written: " + why(flush_error) +
                       "; the recording is left there"};
    }
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
        const int error = errno;
        ::close(fd_);
        fd_ = -1;
        return Failure{printable(path_) + ": cannot be replaced: " + why(error) +
                       "; the recording is left in " + name_};
    }
    const int folder = ::open(parent_folder(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    ::close(fd_);
    fd_ = -1;
    return std::nullopt;
}
