// Saving the display page as a PNG file under a name no other file has.
#include "desktop/screenshot.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "desktop/files.h"
#include "host/terminal_text.h"

namespace {

// Enough for a burst of presses within one second.
constexpr int kMaxTries = 1000;
constexpr mode_t kPictureFolderMode = 0777;  // less the umask, as any folder

// Writes the PNG into an open file; a failure with libpng's message.
MaybeFailure write_png(std::FILE* file, const PageImage& image) {
    // A palette entry holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0xFF8000
    // becomes the bytes FF, 80, 00, the order that PNG_FORMAT_RGB_COLORMAP asks for. Bits above 23
    // are dropped.
    std::vector<png_byte> colour_map;
    for (uint32_t colour : image.palette) {
        colour_map.push_back(static_cast<png_byte>(colour >> 16));
        colour_map.push_back(static_cast<png_byte>(colour >> 8));
        colour_map.push_back(static_cast<png_byte>(colour));
    }
    // libpng's simplified interface wants the structure zeroed, with the version set, before its
    // first use.
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB_COLORMAP;
    png.colormap_entries = static_cast<png_uint_32>(image.palette.size());
    // libpng packs the indexes to 4 bits a pixel for 16 colours.
    const int written = png_image_write_to_stdio(&png, file, 0, image.indexes.data(), image.width,
                                                 colour_map.data());
    MaybeFailure problem;
    // Zero is libpng's sign of failure, with the reason in message.
    if (written == 0) {
        problem = Failure{png.message};
    }
    png_image_free(&png);
    return problem;
}

// A picture file just created, and its path.
struct NewFile {
    // A plain pointer that closes nothing by itself: whoever receives it must call fclose, as
    // save_screenshot does.
    std::FILE* file;
    std::string path;
};

// Opens a new file at the first free name.
Result<NewFile> create_new_file(const std::string& folder, std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    std::string path;
    for (int attempt = 1; attempt <= kMaxTries; ++attempt) {
        // back() needs a folder that is not empty, which save_screenshot has checked before.
        path = folder + (folder.back() == '/' ? "" : "/") + screenshot_name(local, attempt);
        // O_EXCL makes the test for a free name and the creation one step, so two programs saving
        // in the same second can't get the same file.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            std::FILE* file = ::fdopen(fd, "wb");
            if (file == nullptr) {
                // Kept at once, since the close and unlink that follow may change errno.
                const int error = errno;
                ::close(fd);
                ::unlink(path.c_str());
                return Failure{printable(path) + ": " + std::strerror(error)};
            }
            return NewFile{file, path};
        }
        // Only a taken name is worth another try; a full disk or a missing permission would fail
        // for the next name as well.
        if (errno != EEXIST) {
            return Failure{printable(path) + ": " + std::strerror(errno)};
        }
    }
    return Failure{printable(path) + ": " + std::strerror(EEXIST)};
}

}  // namespace

// The first try has no number: at 14:05:07 the name ends in "-140507.png", and the second try's in
// "-140507-2.png".
std::string screenshot_name(const std::tm& local_time, int try_number) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local_time);
    char name[64];
    if (try_number > 1) {
        std::snprintf(name, sizeof name, "boxing-%s-%d.png", stamp, try_number);
    } else {
        std::snprintf(name, sizeof name, "boxing-%s.png", stamp);
    }
    return name;
}

Result<std::string> save_screenshot(const PageImage& image, const std::string& folder,
                                    std::time_t now) {
    if (folder.empty()) {
        return Failure{"no folder for screenshots (no home folder; see --screenshot-dir)"};
    }
    // Also succeeds when the folder is there already.
    if (MaybeFailure problem = make_folders(folder, kPictureFolderMode)) {
        return Failure{printable(folder) + ": " + problem->message};
    }
    Result<NewFile> created = create_new_file(folder, now);
    if (!created.ok()) {
        return created.failure();
    }
    auto [file, path] = created.value();
    MaybeFailure problem = write_png(file, image);
    // Buffered bytes may reach the file only now, so a full disk can first show here. An earlier
    // problem is kept, as it is nearer the cause.
    if (std::fflush(file) != 0 && !problem) {
        problem = Failure{std::strerror(errno)};
    }
    // fclose stands first in the condition so that it runs after a failure too.
    if (std::fclose(file) != 0 && !problem) {
        problem = Failure{std::strerror(errno)};
    }
    if (problem) {
        // No half-written picture is left behind.
        ::unlink(path.c_str());
        return Failure{printable(path) + ": " + problem->message};
    }
    return path;
}

// Success and failure both come back as one line of text for the user, without a newline.
std::string take_screenshot(Screen& screen, const std::string& folder, std::time_t now) {
    std::optional<PageImage> image = copy_display_page(screen);
    if (!image) {
        return "boxing: screenshot not saved: the screen shows no picture yet";
    }
    const Result<std::string> saved = save_screenshot(*image, folder, now);
    if (!saved.ok()) {
        return "boxing: screenshot not saved: " + saved.failure().message;
    }
    return "boxing: screenshot saved to " + printable(saved.value());
}
