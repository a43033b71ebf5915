/*
 * Checks how the paths for settings and screenshots are worked out from the home folder,
 * XDG_CONFIG_HOME and the user-dirs.dirs text. The first tests feed plain strings to the two
 * parsing functions and build a UserFolders by hand, so they touch neither the environment nor the
 * disk. The last one sets real variables and writes a real file, then reads them back through
 * user_folders(). Throughout, an empty path stands for a folder that can't be determined.
 */
#include "desktop/user_folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/temporary_folder.h"

namespace {

TEST(UserFolders, ConfigHomeIsTheVariableWhenAbsolute) {
    struct Case {
        const char* variable;
        std::string home;
        std::string config_home;
    };
    // Unset, empty and relative values all fall back to .config under home. With no home either,
    // the result is empty, not "/.config".
    const std::vector<Case> cases = {
        {nullptr, "/home/player", "/home/player/.config"},
        {"", "/home/player", "/home/player/.config"},
        {"relative/config", "/home/player", "/home/player/.config"},
        {"/srv/config", "/home/player", "/srv/config"},
        {nullptr, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(config_home_folder(c.variable, c.home), c.config_home)
            << (c.variable ? c.variable : "(unset)");
    }
}

TEST(UserFolders, PicturesFolderFromUserDirs) {
    struct Case {
        std::string text;
        std::optional<std::string> pictures;
    };
    // $HOME counts only as a whole path component, so "$HOMEWORK" is refused instead of becoming
    // "/home/playerWORK". Backslash escapes are undone, and the last line needs no newline.
    const std::vector<Case> cases = {
        {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/player/Bilder"},
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_PICTURES_DIR=\"/srv/pictures\"\n",
         "/srv/pictures"},
        {"XDG_PICTURES_DIR=\"$HOME/My \\\"Best\\\" \\$Shots\"", "/home/player/My \"Best\" $Shots"},
        {"XDG_PICTURES_DIR=\"$HOME\"\n", "/home/player"},
        {"XDG_PICTURES_DIR=$HOME/Pictures\n", std::nullopt},  // not quoted
        {"XDG_PICTURES_DIR=\"Pictures\"\n", std::nullopt},    // relative
        {"XDG_PICTURES_DIR=\"$HOMEWORK\"\n", std::nullopt},
        {"XDG_PICTURES_DIR=\"/unfinished\n", std::nullopt},
        {"XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pictures_folder_in_user_dirs(c.text, "/home/player"), c.pictures) << c.text;
    }
}

TEST(UserFolders, FilesAndFoldersOfTheProgram) {
    UserFolders folders{"/home/player", "/home/player/.config", "/home/player/Pictures"};
    EXPECT_EQ(folders.settings_file(), "/home/player/.config/boxing/boxing.conf");
    EXPECT_EQ(folders.screenshot_folder(""), "/home/player/Pictures/Boxing");
    EXPECT_EQ(folders.screenshot_folder("~"), "/home/player");
    EXPECT_EQ(folders.screenshot_folder("~/shots"), "/home/player/shots");
    EXPECT_EQ(folders.screenshot_folder("/srv/shots"), "/srv/shots");

    // Without a home, paths built on it come out empty, while an absolute screenshot folder still
    // works as it stands.
    UserFolders homeless;
    EXPECT_EQ(homeless.settings_file(), "");
    EXPECT_EQ(homeless.screenshot_folder(""), "");
    EXPECT_EQ(homeless.screenshot_folder("~/shots"), "");
    EXPECT_EQ(homeless.screenshot_folder("/srv/shots"), "/srv/shots");
}

TEST(UserFolders, ReadFromTheEnvironmentAndUserDirs) {
    // Each test runs in a process of its own, so the environment is this
    // test's to change.
    TemporaryFolder home;
    const std::string config = home.file("settings");
    std::filesystem::create_directory(config);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before user_folders() reads it.
    std::ofstream(config + "/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n";
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    UserFolders folders = user_folders();
    EXPECT_EQ(folders.home, home.path());
    EXPECT_EQ(folders.settings_file(), config + "/boxing/boxing.conf");
    EXPECT_EQ(folders.screenshot_folder(""), home.file("Fotos/Boxing"));

    // The config home now moves to .config under home, where no user-dirs.dirs exists, so the
    // pictures folder falls back to Pictures.
    unsetenv("XDG_CONFIG_HOME");
    folders = user_folders();
    EXPECT_EQ(folders.settings_file(), home.file(".config/boxing/boxing.conf"));
    EXPECT_EQ(folders.screenshot_folder(""), home.file("Pictures/Boxing"));
}

}  // namespace
