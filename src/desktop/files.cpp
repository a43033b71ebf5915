// Reading and writing the program's own small files: bounded reads, folders
// made on the way, and replacing a file atomically through its links.
#include "desktop/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

constexpr int kMostTemporaryTries = 3;
// A file of an older save's random name younger than this may still be
// someone's save in progress.
constexpr auto kStaleAfter = std::chrono::hours(1);

Failure failure(int code) {
    return Failure{std::strerror(code)};
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    // Closes now; false (with errno set) when the close reports an error.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

bool write_all(int fd, const std::string& contents) {
    size_t written = 0;
    while (written < contents.size()) {
        const ssize_t count = ::write(fd, contents.data() + written, contents.size() - written);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        written += static_cast<size_t>(count);
    }
    return true;
}

mode_t creation_mask() {
    // umask can only be read by setting it; no other thread creates files
    // while the settings are saved, at the program's end.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The temporary file, created and locked; a stale one (its save was killed)
// is removed first.
Result<int> open_temporary(const std::string& temporary) {
    for (int tries = 0; tries < kMostTemporaryTries; ++tries) {
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::flock(fd, LOCK_EX | LOCK_NB);
            return fd;
        }
        if (errno != EEXIST) {
            return failure(errno);
        }
        Descriptor other(::open(temporary.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (other.get() >= 0 && ::flock(other.get(), LOCK_EX | LOCK_NB) != 0) {
            return Failure{"another program is saving it"};
        }
        ::unlink(temporary.c_str());
    }
    return failure(EEXIST);
}

// NAME.XXXXXX files of the older saves, each of which a killed save left for
// ever.
void remove_old_temporaries(const std::string& target) {
    namespace fs = std::filesystem;
    const fs::path target_path(target);
    const std::string prefix = target_path.filename().string() + ".";
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(
             target_path.parent_path().empty() ? fs::path(".") : target_path.parent_path(),
             error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) {
            continue;
        }
        bool random = true;
        for (char c : name.substr(prefix.size())) {
            random = random && std::isalnum(static_cast<unsigned char>(c)) != 0;
        }
        std::error_code ignored;
        if (!random || !entry.is_regular_file(ignored) || entry.is_symlink(ignored)) {
            continue;
        }
        const auto age = fs::file_time_type::clock::now() - entry.last_write_time(ignored);
        if (!ignored && age > kStaleAfter) {
            fs::remove(entry.path(), ignored);
        }
    }
}

}  // namespace

Result<std::optional<std::string>> read_small_file(const std::string& path, size_t max_bytes) {
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) {
        if (errno == ENOENT) {
            return std::optional<std::string>();
        }
        return failure(errno);
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        return failure(errno);
    }
    if (!S_ISREG(status.st_mode)) {
        return S_ISDIR(status.st_mode) ? failure(EISDIR) : Failure{"not a regular file"};
    }
    if (static_cast<size_t>(status.st_size) > max_bytes) {
        return failure(EFBIG);
    }
    std::vector<char> buffer(max_bytes + 1);
    size_t filled = 0;
    for (;;) {
        const ssize_t count = ::read(file.get(), buffer.data() + filled, buffer.size() - filled);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return failure(errno);
        }
        if (count == 0) {
            break;
        }
        filled += static_cast<size_t>(count);
        if (filled > max_bytes) {
            // It grew while it was read.
            return failure(EFBIG);
        }
    }
    return std::optional<std::string>(std::string(buffer.data(), filled));
}

MaybeFailure make_folders(const std::string& folder, mode_t mode) {
    if (folder.empty()) {
        return failure(ENOENT);
    }
    // Each folder from the top down; one that is there already is fine as
    // long as it is a folder.
    for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string part = folder.substr(0, end);
        if (::mkdir(part.c_str(), mode) != 0 && errno != EEXIST) {
            return failure(errno);
        }
        if (end == std::string::npos) {
            break;
        }
    }
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        return failure(errno);
    }
    if (!S_ISDIR(status.st_mode)) {
        return failure(ENOTDIR);
    }
    return std::nullopt;
}

std::string temporary_file_name(const std::string& target) {
    return target + ".saving";
}

bool is_read_only(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return false;
    }
    // Root may write anything; the missing permission bits still say what
    // the player wants.
    return (status.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

MaybeFailure write_file_atomically(const std::string& path, const std::string& contents) {
    Result<std::string> followed = link_target(path);
    if (!followed.ok()) {
        return followed.failure();
    }
    const std::string& target = followed.value();
    const std::string folder = parent_folder(target);
    remove_old_temporaries(target);
    const std::string temporary = temporary_file_name(target);
    Result<int> opened = open_temporary(temporary);
    if (!opened.ok()) {
        return opened.failure();
    }
    Descriptor file(opened.value());
    struct stat status {};
    const mode_t mode =
        ::stat(target.c_str(), &status) == 0 ? status.st_mode & 07777 : 0666 & ~creation_mask();
    int error = 0;
    if (::fchmod(file.get(), mode) != 0 || !write_all(file.get(), contents) ||
        ::fsync(file.get()) != 0) {
        error = errno;
    } else if (::rename(temporary.c_str(), target.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        return failure(error);
    }
    // The lock goes with the descriptor, after the rename: a save that
    // starts meanwhile finds the temporary file gone or still taken.
    file.close();
    // The rename itself reaches the disk with the folder.
    Descriptor folder_file(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder_file.get() >= 0) {
        ::fsync(folder_file.get());
    }
    return std::nullopt;
}
