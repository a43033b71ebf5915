#include "desktop/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

std::string error_words(int code) {
    return std::strerror(code);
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

}  // namespace

FileText read_small_file(const std::string& path, size_t max_bytes) {
    FileText result;
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) {
        if (errno == ENOENT) {
            result.missing = true;
        } else {
            result.error = error_words(errno);
        }
        return result;
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        result.error = error_words(errno);
        return result;
    }
    if (!S_ISREG(status.st_mode)) {
        result.error = S_ISDIR(status.st_mode) ? error_words(EISDIR) : "not a regular file";
        return result;
    }
    if (static_cast<size_t>(status.st_size) > max_bytes) {
        result.error = error_words(EFBIG);
        return result;
    }
    std::vector<char> buffer(max_bytes + 1);
    size_t filled = 0;
    for (;;) {
        const ssize_t count = ::read(file.get(), buffer.data() + filled, buffer.size() - filled);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            result.error = error_words(errno);
            return result;
        }
        if (count == 0) {
            break;
        }
        filled += static_cast<size_t>(count);
        if (filled > max_bytes) {
            // It grew while it was read.
            result.error = error_words(EFBIG);
            return result;
        }
    }
    result.text.assign(buffer.data(), filled);
    return result;
}

std::string make_folders(const std::string& folder, mode_t mode) {
    if (folder.empty()) {
        return error_words(ENOENT);
    }
    // Each folder from the top down; one that is there already is fine as
    // long as it is a folder.
    for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string part = folder.substr(0, end);
        if (::mkdir(part.c_str(), mode) != 0 && errno != EEXIST) {
            return error_words(errno);
        }
        if (end == std::string::npos) {
            break;
        }
    }
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        return error_words(errno);
    }
    if (!S_ISDIR(status.st_mode)) {
        return error_words(ENOTDIR);
    }
    return "";
}

std::string write_file_atomically(const std::string& path, const std::string& contents) {
    const std::string folder = parent_folder(path);
    std::string temporary = path + ".XXXXXX";
    Descriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (file.get() < 0) {
        return error_words(errno);
    }
    const bool written = write_all(file.get(), contents) && ::fsync(file.get()) == 0;
    const int write_error = errno;
    if (!written || !file.close()) {
        const int error = written ? errno : write_error;
        ::unlink(temporary.c_str());
        return error_words(error);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return error_words(error);
    }
    // The rename itself reaches the disk with the folder.
    Descriptor folder_file(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder_file.get() >= 0) {
        ::fsync(folder_file.get());
    }
    return "";
}
