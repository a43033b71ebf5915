// Saving the display page as a PNG file under a name no other file has.
#include "desktop/screenshot.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "desktop/files.h"
#include "host/file_replacement.h"
#include "host/terminal_text.h"

namespace {

// Enough for a burst of presses within one second.
constexpr int kMaxTries = 1000;
constexpr mode_t kPictureFolderMode = 0777;  // less the umask, as any folder

const FileReplacement::Rules kPictureWrite{".saving", FileReplacement::Leftover::kReuse, 1000,
                                           "another program is saving a picture there"};

// The PNG file's bytes; a failure with libpng's message.
Result<std::vector<png_byte>> png_of(const PageImage& image) {
    std::vector<png_byte> colour_map;
    for (uint32_t colour : image.palette) {
        colour_map.push_back(static_cast<png_byte>(colour >> 16));
        colour_map.push_back(static_cast<png_byte>(colour >> 8));
        colour_map.push_back(static_cast<png_byte>(colour));
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB_COLORMAP;
    png.colormap_entries = static_cast<png_uint_32>(image.palette.size());
    // Asked once for the size, then written. libpng packs the indexes to 4
    // bits a pixel for 16 colours.
    png_alloc_size_t size = 0;
    std::vector<png_byte> bytes;
    bool written = png_image_write_to_memory(&png, nullptr, &size, 0, image.indexes.data(),
                                             image.width, colour_map.data()) != 0;
    if (written) {
        bytes.resize(size);
        written = png_image_write_to_memory(&png, bytes.data(), &size, 0, image.indexes.data(),
                                            image.width, colour_map.data()) != 0;
        bytes.resize(size);
    }
    const Failure problem{png.message};
    png_image_free(&png);
    if (!written) {
        return problem;
    }
    return bytes;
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
    if (MaybeFailure problem = make_folders(folder, kPictureFolderMode)) {
        return Failure{printable(folder) + ": " + problem->message};
    }
    Result<std::vector<png_byte>> png = png_of(image);
    if (!png.ok()) {
        return png.failure();
    }
    std::tm local{};
    localtime_r(&now, &local);
    const auto path_of = [&](int attempt) {
        return folder + (folder.back() == '/' ? "" : "/") + screenshot_name(local, attempt);
    };
    // Written beside the first name, then given the first name that is
    // free: no half-written picture ever has a picture's name.
    Result<FileReplacement> begun = FileReplacement::begin(path_of(1), kPictureWrite);
    if (!begun.ok()) {
        return begun.failure();
    }
    FileReplacement& picture = begun.value();
    const std::vector<png_byte>& bytes = png.value();
    if (MaybeFailure problem = picture.write(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
        picture.discard();
        return *problem;
    }
    for (int attempt = 1; attempt <= kMaxTries; ++attempt) {
        const std::string path = path_of(attempt);
        Result<bool> placed = picture.put_in_place_as_new(path);
        if (!placed.ok()) {
            picture.discard();
            return placed.failure();
        }
        if (placed.value()) {
            return path;
        }
    }
    picture.discard();
    return Failure{printable(path_of(kMaxTries)) + ": " + std::strerror(EEXIST)};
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
