#include "desktop/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/failure_text.h"

namespace {

struct Case {
    std::vector<std::string> arguments;
    std::string error;  // empty: accepted
};

TEST(CommandLine, BadArgumentsNameTheOptionAndTheProblem) {
    const std::vector<Case> cases = {
        {{"--scale", "0"}, "invalid scale '0': a whole number from 1 to 8"},
        {{"--scale", "2.5"}, "invalid scale '2.5': a whole number from 1 to 8"},
        {{"--scale", "x"}, "invalid scale 'x': a whole number from 1 to 8"},
        {{"--scale", "99"}, "invalid scale '99': a whole number from 1 to 8"},
        {{"--scale", "-1"}, "invalid scale '-1': a whole number from 1 to 8"},
        {{"--scale", " 2"}, "invalid scale ' 2': a whole number from 1 to 8"},
        {{"--scale="}, "invalid scale '': a whole number from 1 to 8"},
        {{"--scale"}, "option '--scale' requires an argument"},
        {{"--screenshot-dir"}, "option '--screenshot-dir' requires an argument"},
        {{"--screenshot-dir", ""}, "invalid screenshot folder '': it is empty"},
        {{"--frobnicate"}, "unrecognized option '--frobnicate'"},
        {{"--he"}, "option '--he' is ambiguous; possibilities: '--help' '--headless'"},
        {{"--re=x"}, "option '--re=x' is ambiguous; possibilities: '--record' '--replay'"},
        {{"--x\x1b[2J"}, "unrecognized option '--x\\e[2J'"},
        {{"a\nb"}, "unexpected argument 'a\\nb'"},
        {{"-x"}, "invalid option -- 'x'"},
        {{"--help=yes"}, "option '--help' doesn't allow an argument"},
        {{"fight"}, "unexpected argument 'fight'"},
        {{"--window", "fight", "--scale", "2"}, "unexpected argument 'fight'"},
        {{"--record"}, "option '--record' requires an argument"},
        {{"--replay="}, "invalid recording file '': it is empty"},
        {{"--headless=yes"}, "option '--headless' doesn't allow an argument"},
        {{"--headless"}, "--headless plays a recording back: it needs --replay FILE"},
        {{"--record", "a.rec", "--headless"},
         "--headless plays a recording back: it needs --replay FILE"},
        {{"--record", "a.rec", "--replay", "b.rec"},
         "--record and --replay cannot be given together"},
        {{"--replay", "b.rec", "--record", "a.rec", "--headless"},
         "--record and --replay cannot be given together"},
        {{"--video", "fight.mp4"}, "--video renders a recording: it needs --replay FILE"},
        {{"--replay", "b.rec", "--video="}, "invalid video file '': it is empty"},
        {{"--look", "CRT"}, "invalid look 'CRT': sharp or crt"},
        {{"--look"}, "option '--look' requires an argument"},
    };
    for (const Case& c : cases) {
        Result<CommandLine> result = parse_command_line(c.arguments, "/home/player");
        EXPECT_EQ(message_of(result), c.error) << c.arguments.front();
        EXPECT_FALSE(result.ok());
    }
}

TEST(CommandLine, GoodArgumentsFillTheOptions) {
    Result<CommandLine> none = parse_command_line({}, "/home/player");
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none.value().help);
    EXPECT_FALSE(none.value().full_screen.has_value());
    EXPECT_FALSE(none.value().scale.has_value());
    EXPECT_FALSE(none.value().screenshot_dir.has_value());

    Result<CommandLine> all = parse_command_line(
        {"--fullscreen", "--scale=3", "--screenshot-dir", "shots", "-h", "--version"},
        "/home/player");
    ASSERT_TRUE(all.ok()) << message_of(all);
    EXPECT_TRUE(all.value().help);
    EXPECT_TRUE(all.value().version);
    EXPECT_EQ(all.value().full_screen, true);
    EXPECT_EQ(all.value().scale, 3);
    EXPECT_EQ(all.value().screenshot_dir, "/home/player/shots");

    Result<CommandLine> replay =
        parse_command_line({"--replay", "fight.rec", "--headless"}, "/home");
    ASSERT_TRUE(replay.ok()) << message_of(replay);
    EXPECT_EQ(replay.value().replay_file, "/home/fight.rec");
    EXPECT_TRUE(replay.value().headless);
    EXPECT_FALSE(replay.value().record_file.has_value());
    Result<CommandLine> record = parse_command_line({"--record=/tmp/fight.rec"}, "/home");
    ASSERT_TRUE(record.ok()) << message_of(record);
    EXPECT_EQ(record.value().record_file, "/tmp/fight.rec");
    EXPECT_FALSE(record.value().headless);

    Result<CommandLine> video =
        parse_command_line({"--replay", "fight.rec", "--video", "fight.mp4", "--look=crt"}, "/v");
    ASSERT_TRUE(video.ok()) << message_of(video);
    EXPECT_EQ(video.value().video_file, "/v/fight.mp4");
    EXPECT_EQ(video.value().look, Look::kCrt);
    EXPECT_FALSE(video.value().scale.has_value());

    // The last of --fullscreen and --window holds; unique prefixes are taken.
    Result<CommandLine> last = parse_command_line({"--fullscreen", "--win", "--scale", "8"}, "/");
    ASSERT_TRUE(last.ok()) << message_of(last);
    EXPECT_EQ(last.value().full_screen, false);
    EXPECT_EQ(last.value().scale, 8);
}

TEST(CommandLine, PathsAreTakenFromTheStartFolder) {
    // The two parts are joined with exactly one slash, whether or not the start folder ends in
    // one, and a .. is kept as written and not folded away.
    EXPECT_EQ(absolute_path("shots", "/home/player"), "/home/player/shots");
    EXPECT_EQ(absolute_path("../shots", "/home/player/"), "/home/player/../shots");
    EXPECT_EQ(absolute_path("/tmp/shots", "/home/player"), "/tmp/shots");
    EXPECT_EQ(absolute_path("/tmp/shots", ""), "/tmp/shots");
    // A start folder that could not be read resolves no relative path.
    EXPECT_EQ(absolute_path("shots", ""), "");
    // The parser turns the empty result of absolute_path into an error that quotes the path as it
    // was typed, for folders and recording files alike.
    EXPECT_EQ(message_of(parse_command_line({"--screenshot-dir=shots"}, "")),
              "invalid screenshot folder 'shots': the current folder cannot be read");
    EXPECT_EQ(message_of(parse_command_line({"--record", "fight.rec"}, "")),
              "invalid recording file 'fight.rec': the current folder cannot be read");
}

TEST(CommandLine, HelpNamesEveryOptionAndVersionTheProgram) {
    const std::string help = usage_text();
    for (const char* option :
         {"--fullscreen", "--window", "--scale=N", "--screenshot-dir=DIR", "--record=FILE",
          "--replay=FILE", "--headless", "--video=FILE", "--look=LOOK", "--help", "--version"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
    EXPECT_NE(help.find("boxing/boxing.conf"), std::string::npos) << "the settings file";
    EXPECT_NE(help.find("101 when the display went away"), std::string::npos) << "exit status";
    EXPECT_EQ(version_text().rfind("boxing ", 0), 0u);
    EXPECT_EQ(version_text().back(), '\n');
}

}  // namespace
