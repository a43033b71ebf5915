#include "desktop/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
    std::vector<std::string> arguments;
    std::string error;  // empty: accepted
};

TEST(CommandLine, BadArgumentsNameTheOptionAndTheProblem) {
    const std::vector<Case> cases = {
        {{"--scale", "0"}, "boxing: invalid scale '0': a whole number from 1 to 8"},
        {{"--scale", "2.5"}, "boxing: invalid scale '2.5': a whole number from 1 to 8"},
        {{"--scale", "x"}, "boxing: invalid scale 'x': a whole number from 1 to 8"},
        {{"--scale", "99"}, "boxing: invalid scale '99': a whole number from 1 to 8"},
        {{"--scale", "-1"}, "boxing: invalid scale '-1': a whole number from 1 to 8"},
        {{"--scale", " 2"}, "boxing: invalid scale ' 2': a whole number from 1 to 8"},
        {{"--scale="}, "boxing: invalid scale '': a whole number from 1 to 8"},
        {{"--scale"}, "boxing: option '--scale' requires an argument"},
        {{"--screenshot-dir"}, "boxing: option '--screenshot-dir' requires an argument"},
        {{"--screenshot-dir", ""}, "boxing: invalid screenshot folder '': it is empty"},
        {{"--frobnicate"}, "boxing: unrecognized option '--frobnicate'"},
        {{"-x"}, "boxing: invalid option -- 'x'"},
        {{"--help=yes"}, "boxing: option '--help' doesn't allow an argument"},
        {{"fight"}, "boxing: unexpected argument 'fight'"},
        {{"--window", "fight", "--scale", "2"}, "boxing: unexpected argument 'fight'"},
        {{"--record"}, "boxing: option '--record' requires an argument"},
        {{"--replay="}, "boxing: invalid recording file '': it is empty"},
        {{"--headless=yes"}, "boxing: option '--headless' doesn't allow an argument"},
        {{"--headless"}, "boxing: --headless plays a recording back: it needs --replay FILE"},
        {{"--record", "a.rec", "--headless"},
         "boxing: --headless plays a recording back: it needs --replay FILE"},
        {{"--record", "a.rec", "--replay", "b.rec"},
         "boxing: --record and --replay cannot be given together"},
        {{"--replay", "b.rec", "--record", "a.rec", "--headless"},
         "boxing: --record and --replay cannot be given together"},
    };
    for (const Case& c : cases) {
        CommandLineResult result = parse_command_line(c.arguments, "/home/player");
        EXPECT_EQ(result.error, c.error) << c.arguments.front();
        EXPECT_FALSE(result.ok());
    }
}

TEST(CommandLine, GoodArgumentsFillTheOptions) {
    CommandLineResult none = parse_command_line({}, "/home/player");
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none.options.help);
    EXPECT_FALSE(none.options.full_screen.has_value());
    EXPECT_FALSE(none.options.scale.has_value());
    EXPECT_FALSE(none.options.screenshot_dir.has_value());

    CommandLineResult all = parse_command_line(
        {"--fullscreen", "--scale=3", "--screenshot-dir", "shots", "-h", "--version"},
        "/home/player");
    ASSERT_TRUE(all.ok()) << all.error;
    EXPECT_TRUE(all.options.help);
    EXPECT_TRUE(all.options.version);
    EXPECT_EQ(all.options.full_screen, true);
    EXPECT_EQ(all.options.scale, 3);
    EXPECT_EQ(all.options.screenshot_dir, "/home/player/shots");

    CommandLineResult replay = parse_command_line({"--replay", "fight.rec", "--headless"}, "/home");
    ASSERT_TRUE(replay.ok()) << replay.error;
    EXPECT_EQ(replay.options.replay_file, "/home/fight.rec");
    EXPECT_TRUE(replay.options.headless);
    EXPECT_FALSE(replay.options.record_file.has_value());
    CommandLineResult record = parse_command_line({"--record=/tmp/fight.rec"}, "/home");
    ASSERT_TRUE(record.ok()) << record.error;
    EXPECT_EQ(record.options.record_file, "/tmp/fight.rec");
    EXPECT_FALSE(record.options.headless);

    // The last of --fullscreen and --window holds; unique prefixes are taken.
    CommandLineResult last = parse_command_line({"--fullscreen", "--win", "--scale", "8"}, "/");
    ASSERT_TRUE(last.ok()) << last.error;
    EXPECT_EQ(last.options.full_screen, false);
    EXPECT_EQ(last.options.scale, 8);
}

TEST(CommandLine, PathsAreTakenFromTheStartFolder) {
    EXPECT_EQ(absolute_path("shots", "/home/player"), "/home/player/shots");
    EXPECT_EQ(absolute_path("../shots", "/home/player/"), "/home/player/../shots");
    EXPECT_EQ(absolute_path("/tmp/shots", "/home/player"), "/tmp/shots");
    EXPECT_EQ(absolute_path("/tmp/shots", ""), "/tmp/shots");
    // A start folder that could not be read resolves no relative path.
    EXPECT_EQ(absolute_path("shots", ""), "");
    EXPECT_EQ(parse_command_line({"--screenshot-dir=shots"}, "").error,
              "boxing: invalid screenshot folder 'shots': the current folder cannot be read");
    EXPECT_EQ(parse_command_line({"--record", "fight.rec"}, "").error,
              "boxing: invalid recording file 'fight.rec': the current folder cannot be read");
}

TEST(CommandLine, HelpNamesEveryOptionAndVersionTheProgram) {
    const std::string help = usage_text();
    for (const char* option :
         {"--fullscreen", "--window", "--scale=N", "--screenshot-dir=DIR", "--record=FILE",
          "--replay=FILE", "--headless", "--help", "--version"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
    EXPECT_NE(help.find("boxing/boxing.conf"), std::string::npos) << "the settings file";
    EXPECT_EQ(version_text().rfind("boxing ", 0), 0u);
    EXPECT_EQ(version_text().back(), '\n');
}

}  // namespace
