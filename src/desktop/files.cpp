// The program's own small files: bounded reads, folders made on the way, and
// what older saves left behind.
#include "desktop/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <vector>

#include "host/file_descriptor.h"

namespace {

// A file of an older save's random name younger than this may still be
// someone's save in progress.
constexpr auto kStaleAfter = std::chrono::hours(1);

Failure failure(int code) {
    return Failure{std::strerror(code)};
}

}  // namespace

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

Result<std::optional<std::string>> read_small_file(const std::string& path, size_t max_bytes) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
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

bool is_read_only(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return false;
    }
    // Root may write anything; the missing permission bits still say what
    // the player wants.
    return (status.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}
