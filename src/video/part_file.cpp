// A file written beside its name and renamed into place when whole.
#include "video/part_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "desktop/files.h"
#include "host/file_paths.h"
#include "host/terminal_text.h"

Result<std::unique_ptr<PartFile>> PartFile::create(const std::string& path) {
    Result<std::string> target = link_target(path);
    if (!target.ok()) {
        return Failure{printable(path) + ": " + target.failure().message};
    }
    struct stat status {};
    if (::stat(target.value().c_str(), &status) == 0) {
        if (!S_ISREG(status.st_mode)) {
            return Failure{printable(path) + ": not a regular file, left as it is"};
        }
        if (is_read_only(target.value())) {
            return Failure{printable(path) + " is read-only, left as it is"};
        }
    }
    const std::string part = target.value() + ".part";
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
        return Failure{printable(part) + ": cannot be created: " + std::strerror(errno)};
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return Failure{printable(path) + ": another run is writing it"};
    }
    if (::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        return Failure{printable(part) + ": cannot be written: " + std::strerror(error)};
    }
    return std::unique_ptr<PartFile>(new PartFile(fd, path, target.value(), part));
}

PartFile::PartFile(int fd, std::string path, std::string target, std::string part)
    : fd_(fd), path_(std::move(path)), target_(std::move(target)), part_(std::move(part)) {}

PartFile::~PartFile() {
    if (!committed_) {
        ::unlink(part_.c_str());
    }
    // The lock goes with the descriptor, after the rename or the removal.
    ::close(fd_);
}

MaybeFailure PartFile::commit() {
    // Any descriptor of the file flushes what every other one wrote.
    if (::fsync(fd_) != 0 && errno != EINVAL) {
        return Failure{printable(part_) + ": cannot be written: " + std::strerror(errno)};
    }
    if (::rename(part_.c_str(), target_.c_str()) != 0) {
        return Failure{printable(path_) + ": cannot be replaced: " + std::strerror(errno)};
    }
    committed_ = true;
    const int folder = ::open(parent_folder(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return std::nullopt;
}
