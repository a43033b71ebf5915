// The user's folders: home, the configuration folder and the pictures folder,
// after the XDG conventions.
#include "desktop/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "desktop/files.h"

namespace {

constexpr size_t kMaxUserDirsBytes = 64 * 1024;

// Takes null so that the result of getenv can be passed straight in. An empty string is not
// absolute either.
bool is_absolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

// HOME, or the home folder of the user's password entry.
std::string home_folder() {
    const char* home = std::getenv("HOME");
    if (is_absolute(home)) {
        return home;
    }
    // The strings of entry lie in this buffer, so pw_dir is good only while the buffer lives.
    // Returning it as a std::string copies it in time.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry, and then leaves found null, so both
    // must be tested.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && is_absolute(found->pw_dir)) {
        return found->pw_dir;
    }
    return "";
}

// An empty folder means an unknown one and stays empty through nested calls, so a missing home
// never turns into a path such as "/boxing" at the root. A folder that ends in "/" gets no second
// one.
std::string joined(const std::string& folder, std::string_view name) {
    if (folder.empty()) {
        return "";
    }
    return folder + (folder.back() == '/' ? "" : "/") + std::string(name);
}

// The text between the double quotes that open value, with its backslash
// escapes undone; nothing when it is not such a text.
std::optional<std::string> quoted_text(std::string_view value) {
    if (value.empty() || value.front() != '"') {
        return std::nullopt;
    }
    std::string text;
    for (size_t i = 1; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '"') {
            // Whatever follows the closing quote is ignored. Without a closing quote the loop runs
            // out and the value is refused.
            return text;
        }
        // Steps over the backslash so that the next character is added untested: an escaped quote
        // becomes part of the text and does not end it.
        if (c == '\\' && i + 1 < value.size()) {
            ++i;
        }
        text += value[i];
    }
    return std::nullopt;
}

}  // namespace

std::string UserFolders::settings_file() const {
    return joined(joined(config_home, "boxing"), "boxing.conf");
}

std::string UserFolders::screenshot_folder(const std::string& chosen) const {
    if (chosen.empty()) {
        return joined(pictures, "Boxing");
    }
    if (chosen == "~") {
        return home;
    }
    if (chosen.starts_with("~/")) {
        // With the home "/home/u", "~/shots" gives "/home/u/shots".
        return joined(home, chosen.substr(2));
    }
    return chosen;
}

std::string config_home_folder(const char* xdg_config_home, const std::string& home) {
    // A relative value is not to be used.
    if (is_absolute(xdg_config_home)) {
        return xdg_config_home;
    }
    return joined(home, ".config");
}

std::optional<std::string> pictures_folder_in_user_dirs(std::string_view text,
                                                        const std::string& home) {
    constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
    // The last usable line wins. A later line that is not quoted or is relative leaves the earlier
    // find in place.
    std::optional<std::string> found;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // On a line of blanks the search gives npos, and removing more than the view holds is
        // undefined, so the count is limited to the line's size.
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        if (!line.starts_with(kKey)) {
            continue;
        }
        std::optional<std::string> value = quoted_text(line.substr(kKey.size()));
        if (!value) {
            continue;
        }
        // Only "$HOME" at the start is replaced; any other variable there makes the line unusable.
        // With no home folder the result is an empty text, which is not the same as nothing found.
        if (*value == "$HOME") {
            found = home;
        } else if (value->starts_with("$HOME/")) {
            found = joined(home, value->substr(6));
        } else if (value->starts_with("/")) {
            found = *value;
        }
    }
    return found;
}

// The order matters: config_home may be built from home, and user-dirs.dirs is looked up in
// config_home. The default for pictures is set first, so a missing or unreadable file, or one
// without a usable line, simply leaves it.
UserFolders user_folders() {
    UserFolders folders;
    folders.home = home_folder();
    folders.config_home = config_home_folder(std::getenv("XDG_CONFIG_HOME"), folders.home);
    folders.pictures = joined(folders.home, "Pictures");
    if (!folders.config_home.empty()) {
        const Result<std::optional<std::string>> user_dirs =
            read_small_file(joined(folders.config_home, "user-dirs.dirs"), kMaxUserDirsBytes);
        if (user_dirs.ok() && user_dirs.value()) {
            if (std::optional<std::string> pictures =
                    pictures_folder_in_user_dirs(*user_dirs.value(), folders.home)) {
                folders.pictures = *pictures;
            }
        }
    }
    return folders;
}
