#include "session/recording.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

RecordingRead read_text(const std::string& text) {
    std::string copy = text;
    std::FILE* file = fmemopen(copy.data(), copy.size(), "r");
    if (file == nullptr) {  // fmemopen refuses an empty buffer
        file = std::fopen("/dev/null", "r");
    }
    RecordingRead read = read_recording(file, "game.rec");
    std::fclose(file);
    return read;
}

const std::string kHeader = "boxing-recording 1\nprogram 1.0.0\n";
const std::string kSeeded = kHeader + "seed 36000\n";

TEST(Recording, LinesReadBackAsWritten) {
    RecordedEvent key;
    key.at = {3778, 28};
    key.key = {0, 80};
    key.ms = 12;
    RecordedEvent wait;
    wait.kind = RecordedEvent::Kind::kWait;
    wait.at = {3969, 155};
    wait.timed = true;
    wait.ms = 1063;
    const std::string text = header_lines("1.0.0") + seed_line(40879.01171875) + event_line(key) +
                             event_line(wait) + outcome_line("winner JORN VASKE") +
                             outcome_line("table ATT %  -    NaN") +
                             end_line({{855315, 340}, true});
    EXPECT_EQ(text,
              "boxing-recording 1\nprogram 1.0.0\nseed 40879.01171875\n"
              "key 3778 28 0 80 12\nwait 3969 155 1 1063\n"
              "outcome winner JORN VASKE\noutcome table ATT %  -    NaN\n"
              "end 855315 340 game-over\n");

    RecordingRead read = read_text(text);
    ASSERT_TRUE(read.recording) << read.error;
    const Recording& r = *read.recording;
    EXPECT_EQ(r.program_version, "1.0.0");
    EXPECT_EQ(r.seed, 40879.01171875);
    ASSERT_EQ(r.events.size(), 2u);
    EXPECT_EQ(r.events[0].at.step, 3778u);
    EXPECT_EQ(r.events[0].key, (KeyEntry{0, 80}));
    EXPECT_EQ(r.events[0].ms, 12u);
    EXPECT_EQ(r.events[1].kind, RecordedEvent::Kind::kWait);
    EXPECT_TRUE(r.events[1].timed);
    EXPECT_EQ(r.outcome, (std::vector<std::string>{"winner JORN VASKE", "table ATT %  -    NaN"}));
    ASSERT_TRUE(r.end);
    EXPECT_TRUE(r.end->game_over);
    EXPECT_EQ(r.end->at.line, 340u);
}

TEST(Recording, SessionsThatEndedEarlyAreRecordingsToo) {
    for (const std::string& text :
         {kHeader, kSeeded, kSeeded + "key 9 9 48 11 0\n", kSeeded + "end 9 9 stopped\n"}) {
        EXPECT_TRUE(read_text(text).recording) << text;
    }
}

TEST(Recording, BadRecordingsNameTheFileTheLineAndTheProblem) {
    struct Case {
        std::string text;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"", "game.rec:1: empty, not a boxing recording"},
        {"PK\x03\x04 zip\n",
         "game.rec:1: not a boxing recording (the first line must be 'boxing-recording 1')"},
        {std::string(5000, 'x'),
         "game.rec:1: not a boxing recording (the first line must be 'boxing-recording 1')"},
        {"boxing-recording 2\n",
         "game.rec:1: format version 2 is newer than this program reads (1)"},
        {"boxing-recording\n",
         "game.rec:1: not a boxing recording (the first line must be 'boxing-recording 1')"},
        {"boxing-recording 1\n", "game.rec:2: the program line is missing"},
        {"boxing-recording 1\nseed 5\n", "game.rec:2: the second line must be 'program VERSION'"},
        {kHeader + "seed 36000",
         "game.rec:3: the last line has no line end (the file is cut short)"},
        {kHeader + "seed -1\n", "game.rec:3: seed -1 is not a time of day in seconds"},
        {kHeader + "seed nan\n", "game.rec:3: seed nan is not a time of day in seconds"},
        {kHeader + "seed 1e400\n", "game.rec:3: 'seed' needs one number"},
        {kSeeded + "seed 5\n", "game.rec:4: a second seed"},
        {kHeader + "key 9 9 48 11 0\n", "game.rec:3: 'key' before the seed"},
        {kSeeded + "key 9 9 48 11\n",
         "game.rec:4: 'key' needs five numbers: step, statement, character, scan, milliseconds"},
        {kSeeded + "key 9 9 300 11 0\n", "game.rec:4: bad character '300' in 'key': a byte, 0-255"},
        {kSeeded + "key 9 9 48 -1 0\n", "game.rec:4: bad scan '-1' in 'key': a byte, 0-255"},
        {kSeeded + "key x 9 48 11 0\n", "game.rec:4: bad step 'x' in 'key'"},
        {kSeeded + "key 9 -9 48 11 0\n", "game.rec:4: bad statement number '-9' in 'key'"},
        {kSeeded + "key 9 9 48 11 4294967296\n",
         "game.rec:4: bad milliseconds '4294967296' in 'key'"},
        {kSeeded + "key 9 9 48 11 \n", "game.rec:4: bad milliseconds '' in 'key'"},
        {kSeeded + "wait 9 9 2 0\n", "game.rec:4: bad timed '2' in 'wait': 0 or 1"},
        {kSeeded + "key 20 9 48 11 0\nkey 10 9 13 28 0\n",
         "game.rec:5: step 10 comes before the step of an entry above (20)"},
        {kSeeded + "\n", "game.rec:4: an empty line"},
        {kSeeded + "key 9 9 48 11 0\x1b[2J\n", "game.rec:4: a control character in the line"},
        {kSeeded + "jab 9 9\n", "game.rec:4: unknown entry 'jab'"},
        {kSeeded + "outcome winner X\n",
         "game.rec:4: the outcome has no end line after it (the file is cut short)"},
        {kSeeded + "outcome winner X\nkey 9 9 48 11 0\n", "game.rec:5: 'key' after the outcome"},
        {kSeeded + "outcome winner X\nend 9 9 stopped\n",
         "game.rec:5: 'end stopped' after the outcome"},
        {kSeeded + "end 9 9 game-over\n",
         "game.rec:4: 'end game-over' without the outcome before it"},
        {kSeeded + "end 9 9 paused\n",
         "game.rec:4: 'end' needs a step, a statement and 'game-over' or 'stopped'"},
        {kSeeded + "end 9 9 stopped\nkey 9 9 48 11 0\n", "game.rec:5: a line after the end line"},
        {kSeeded + std::string(5000, 'k') + "\n", "game.rec:4: a line longer than 4096 bytes"},
    };
    for (const Case& c : cases) {
        RecordingRead read = read_text(c.text);
        EXPECT_FALSE(read.recording) << c.text;
        EXPECT_EQ(read.error, c.error) << c.text;
    }
}

TEST(Recording, FilesThatCannotBeOpenedOrCreatedSayWhy) {
    EXPECT_EQ(load_recording("/nonexistent/game.rec").error,
              "/nonexistent/game.rec: cannot be opened: No such file or directory");
    EXPECT_EQ(load_recording("/").error, "/: cannot be read: Is a directory");
    std::string error;
    EXPECT_EQ(RecordingFile::create("/nonexistent/game.rec", "1.0.0", error), nullptr);
    EXPECT_EQ(error, "/nonexistent/game.rec: cannot be created: No such file or directory");
}

}  // namespace
