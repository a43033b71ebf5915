// Following the symbolic links of a file that is about to be replaced.
#include "host/file_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "host/terminal_text.h"

namespace {

// As many links as the kernel itself follows before it gives up (ELOOP).
constexpr int kMostLinks = 40;

}  // namespace

std::string parent_folder(const std::string& path) {
    const size_t cut = path.find_last_of('/');
    if (cut == std::string::npos) {
        return ".";
    }
    return cut == 0 ? "/" : path.substr(0, cut);
}

Result<std::string> link_target(const std::string& path) {
    std::string current = path;
    for (int links = 0; links <= kMostLinks; ++links) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return current;
        }
        std::vector<char> buffer(static_cast<size_t>(status.st_size) + 256);
        const ssize_t length = ::readlink(current.c_str(), buffer.data(), buffer.size());
        if (length < 0 || static_cast<size_t>(length) >= buffer.size()) {
            const int error = length < 0 ? errno : ENAMETOOLONG;
            return Failure{printable(current) + ": cannot be read: " + std::strerror(error)};
        }
        const std::string target(buffer.data(), static_cast<size_t>(length));
        current = target.starts_with('/') ? target : parent_folder(current) + "/" + target;
    }
    return Failure{printable(path) + ": " + std::strerror(ELOOP)};
}
