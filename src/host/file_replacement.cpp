// Replacing a file by a new version written beside it: what may stand in
// the way, the temporary file's lock, and the rename.
#include "host/file_replacement.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "host/file_paths.h"
#include "host/terminal_text.h"

namespace {

// Rounds of open, lock and look: one is lost only when another program
// renamed or removed the temporary file between our open and our lock.
constexpr int kMostOpenRounds = 5;
constexpr auto kLockPoll = std::chrono::milliseconds(10);

std::string why(int error) {
    return std::strerror(error);
}

Failure not_a_regular_file(const std::string& path, mode_t mode) {
    const char* kind = S_ISDIR(mode)                    ? "a folder"
                       : S_ISFIFO(mode)                 ? "a named pipe"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                       : S_ISLNK(mode)                  ? "a symbolic link"
                       : S_ISSOCK(mode)                 ? "a socket"
                                                        : "something else";
    return Failure{printable(path) + " is " + kind + ", not a regular file"};
}

struct TargetState {
    bool exists = false;
    mode_t mode = 0;
};

// The target as it is now: absent, or a regular file that no other program
// holds locked. Only a regular file is opened, so that looking at a device
// cannot wake it.
Result<TargetState> look_at_target(const std::string& target, std::string_view busy) {
    struct stat status {};
    if (::stat(target.c_str(), &status) != 0) {
        if (errno == ENOENT) {
            return TargetState{};
        }
        return Failure{printable(target) + ": " + why(errno)};
    }
    if (!S_ISREG(status.st_mode)) {
        return not_a_regular_file(target, status.st_mode);
    }
    // A file that cannot be read (write-only) cannot be asked for its lock
    // either; it is replaced all the same.
    FileDescriptor file(::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.is_open() && ::flock(file.get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        return Failure{printable(target) + ": " + std::string(busy)};
    }
    return TargetState{true, static_cast<mode_t>(status.st_mode & 07777)};
}

// The temporary file's lock, waited for as long as the rules allow while
// another program holds it. A file system without locks is written all the
// same.
bool take_lock(int fd, int wait_ms) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= give_up) {
            return false;
        }
        std::this_thread::sleep_for(kLockPoll);
    }
    return true;
}

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The temporary file, created or taken over, locked and empty.
Result<FileDescriptor> open_temporary(const std::string& path, const std::string& temporary,
                                      const FileReplacement::Rules& rules) {
    for (int round = 0; round < kMostOpenRounds; ++round) {
        struct stat named {};
        if (::lstat(temporary.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
            return not_a_regular_file(temporary, named.st_mode);
        }
        // Opening never waits (a named pipe put there meanwhile would); the
        // flag is cleared again for the writes.
        FileDescriptor file(
            ::open(temporary.c_str(),
                   O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
        if (!file.is_open()) {
            return Failure{printable(temporary) + ": cannot be created: " + why(errno)};
        }
        struct stat status {};
        if (::fstat(file.get(), &status) != 0) {
            return Failure{printable(temporary) + ": " + why(errno)};
        }
        if (!S_ISREG(status.st_mode)) {
            return not_a_regular_file(temporary, status.st_mode);
        }
        ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
        if (!take_lock(file.get(), rules.lock_wait_ms)) {
            return Failure{printable(path) + ": " + std::string(rules.busy)};
        }
        // The lock may be on a file that has no name any more: another
        // program put it in place (or removed it) while we waited.
        if (::lstat(temporary.c_str(), &named) != 0 || !same_file(named, status)) {
            continue;
        }
        if (::fstat(file.get(), &status) != 0) {
            return Failure{printable(temporary) + ": " + why(errno)};
        }
        if (status.st_size > 0) {
            if (rules.leftover == FileReplacement::Leftover::kRefuse) {
                return Failure{printable(temporary) + " " + std::string(rules.leftover_refused)};
            }
            if (::ftruncate(file.get(), 0) != 0) {
                return Failure{printable(temporary) + ": " + why(errno)};
            }
        }
        return file;
    }
    return Failure{printable(temporary) + ": cannot be created: " + why(EAGAIN)};
}

void sync_folder(const std::string& folder) {
    FileDescriptor file(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (file.is_open()) {
        ::fsync(file.get());
    }
}

}  // namespace

Result<FileReplacement> FileReplacement::begin(const std::string& path, const Rules& rules) {
    Result<std::string> followed = link_target(path);
    if (!followed.ok()) {
        return followed.failure();
    }
    const std::string& target = followed.value();
    Result<TargetState> state = look_at_target(target, rules.busy);
    if (!state.ok()) {
        return state.failure();
    }
    const std::string temporary = target + std::string(rules.suffix);
    Result<FileDescriptor> file = open_temporary(path, temporary, rules);
    if (!file.ok()) {
        return file.failure();
    }
    if (state.value().exists && ::fchmod(file.value().get(), state.value().mode) != 0) {
        // The new version keeps the mode the file system lets it have.
    }
    return FileReplacement(target, temporary, std::move(file.value()), std::string(rules.busy));
}

FileReplacement::FileReplacement(std::string target, std::string temporary, FileDescriptor file,
                                 std::string busy)
    : target_(std::move(target)),
      temporary_(std::move(temporary)),
      file_(std::move(file)),
      busy_(std::move(busy)) {}

MaybeFailure FileReplacement::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(file_.get(), bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return Failure{printable(temporary_) +
                           ": cannot be written: " + why(count < 0 ? errno : ENOSPC)};
        }
        bytes.remove_prefix(static_cast<size_t>(count));
    }
    return std::nullopt;
}

MaybeFailure FileReplacement::flush() {
    // EINVAL: a file that cannot be flushed (a special file system) has
    // nothing to flush.
    if (::fsync(file_.get()) != 0 && errno != EINVAL) {
        return Failure{printable(temporary_) + ": cannot be written: " + why(errno)};
    }
    return std::nullopt;
}

void FileReplacement::done() {
    sync_folder(parent_folder(target_));
    // The lock goes with the descriptor, after the rename: a program that
    // comes meanwhile finds the temporary file gone or still taken.
    file_.close();
}

MaybeFailure FileReplacement::put_in_place() {
    if (MaybeFailure problem = flush()) {
        return problem;
    }
    // Another program may have begun writing into the target since.
    Result<TargetState> state = look_at_target(target_, busy_);
    if (!state.ok()) {
        return state.failure();
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        return Failure{printable(target_) + ": cannot be replaced: " + why(errno)};
    }
    done();
    return std::nullopt;
}

Result<bool> FileReplacement::put_in_place_as_new(const std::string& name) {
    if (MaybeFailure problem = flush()) {
        return *problem;
    }
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
        done();
        return true;
    }
    if (errno == EEXIST) {
        return false;
    }
    // A file system that cannot rename so still makes links.
    if (errno != EINVAL && errno != ENOSYS) {
        return Failure{printable(name) + ": " + why(errno)};
    }
#endif
    if (::link(temporary_.c_str(), name.c_str()) != 0) {
        if (errno == EEXIST) {
            return false;
        }
        return Failure{printable(name) + ": " + why(errno)};
    }
    ::unlink(temporary_.c_str());
    done();
    return true;
}

void FileReplacement::discard() {
    if (file_.is_open()) {
        ::unlink(temporary_.c_str());
        file_.close();
    }
}
