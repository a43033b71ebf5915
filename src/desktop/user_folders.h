#pragma once

#include <optional>
#include <string>
#include <string_view>

// The user's folders the program keeps its files in, after the XDG base
// directory and user directory conventions. Empty strings stand for a folder
// that cannot be known (no home folder).
struct UserFolders {
    std::string home;
    // $XDG_CONFIG_HOME, or ~/.config when it is unset, empty or relative.
    std::string config_home;
    // XDG_PICTURES_DIR from config_home/user-dirs.dirs, else ~/Pictures.
    std::string pictures;

    // config_home/boxing/boxing.conf, or empty.
    std::string settings_file() const;
    // Where screenshots go: the chosen folder, with a leading "~" standing
    // for the home folder, or the pictures folder's Boxing folder when none
    // was chosen; empty when that needs a home folder there is not.
    std::string screenshot_folder(const std::string& chosen) const;
};

// The folders of the user running the program: HOME (or the password
// entry's home when HOME is unset or relative) and XDG_CONFIG_HOME from the
// environment, then config_home/user-dirs.dirs.
UserFolders user_folders();

// config_home from the variable's value (null when unset) and the home folder.
std::string config_home_folder(const char* xdg_config_home, const std::string& home);

// XDG_PICTURES_DIR in the text of a user-dirs.dirs file: a line
// XDG_PICTURES_DIR="$HOME/Pictures" or XDG_PICTURES_DIR="/absolute/path",
// with backslash escapes inside the quotes; nothing when the file sets none
// that way.
std::optional<std::string> pictures_folder_in_user_dirs(std::string_view text,
                                                        const std::string& home);
