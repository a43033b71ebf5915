#include "session/recording.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "session/read_back.h"
#include "session/recording_file.h"

namespace {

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
    // Compared with literal text before it is read back: a change of format made alike in writer
    // and reader would pass the round trip but fail here.
    EXPECT_EQ(text,
              "boxing-recording 1\nprogram 1.0.0\nseed 40879.01171875\n"
              "key 3778 28 0 80 12\nwait 3969 155 1 1063\n"
              "outcome winner JORN VASKE\noutcome table ATT %  -    NaN\n"
              "end 855315 340 game-over\n");

    const ReadBack r = read_back(text);
    // The message is streamed only when the assertion fails, so *r.error is read only when there
    // is one.
    ASSERT_FALSE(r.error) << *r.error;
    EXPECT_EQ(r.program_version, "1.0.0");
    // The fraction is 3/256, which a double holds exactly, so plain equality works as long as the
    // writer prints every digit.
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

// Neither the seed nor the end line is required: a header alone, a seed without keys, and keys
// without an end all read without an error.
TEST(Recording, SessionsThatEndedEarlyAreRecordingsToo) {
    for (const std::string& text :
         {kHeader, kSeeded, kSeeded + "key 9 9 48 11 0\n", kSeeded + "end 9 9 stopped\n"}) {
        EXPECT_FALSE(read_back(text).error) << text;
    }
}

TEST(Recording, BadRecordingsNameTheFileTheLineAndTheProblem) {
    struct Case {
        std::string text;
        std::string error;
    };
    // Several cases sit in pairs on either side of a limit. Milliseconds of 4294967296 (2^32) are
    // refused as a number, while 4294967295 is read and then found longer than the longest pause.
    // Likewise step 18446744073709551616 (2^64) is a bad step, but one less is a step beyond any
    // game's.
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
        {kSeeded + "key 9 9 48 11 4294967295\n",
         "game.rec:4: milliseconds 4294967295 in 'key' are longer than any recorded pause "
         "(3600000)"},
        {kSeeded + "wait 9 9 0 3600001\n",
         "game.rec:4: milliseconds 3600001 in 'wait' are longer than any recorded pause "
         "(3600000)"},
        {kSeeded + "key 16777217 28 0 80 0\n",
         "game.rec:4: step 16777217 is beyond any game's (16777216)"},
        {kSeeded + "end 18446744073709551615 28 stopped\n",
         "game.rec:4: step 18446744073709551615 is beyond any game's (16777216)"},
        {kSeeded + "end 18446744073709551616 28 stopped\n",
         "game.rec:4: bad step '18446744073709551616' in 'end'"},
        {kSeeded + "key 9 9 48 11 \n", "game.rec:4: bad milliseconds '' in 'key'"},
        {kSeeded + "wait 9 9 2 0\n", "game.rec:4: bad timed '2' in 'wait': 0 or 1"},
        {kSeeded + "key 20 9 48 11 0\nkey 10 9 13 28 0\n",
         "game.rec:5: step 10 comes before the step of an entry above (20)"},
        {kSeeded + "\n", "game.rec:4: an empty line"},
        {kSeeded + "key 9 9 48 11 0\x1b[2J\n", "game.rec:4: a control character in the line"},
        {kSeeded + "jab 9 9\n", "game.rec:4: unknown entry 'jab'"},
        {kSeeded + "outcome winner X\n" +
             [] {
                 std::string lines;
                 for (int line = 0; line < 16; ++line) {
                     lines += "outcome table\n";
                 }
                 return lines;
             }(),
         "game.rec:20: more than 16 outcome lines"},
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
        // The error is an optional: a text that is wrongly accepted leaves it empty, which equals
        // no message, so the case fails.
        EXPECT_EQ(read_back(c.text).error, c.error) << c.text;
    }
}

TEST(Recording, NamesAreEscapedInMessages) {
    // A raw line feed or escape byte in a file name would split the message or steer the terminal;
    // they are expected as the visible \n and \e.
    EXPECT_EQ(read_back("", "a\nb\x1b[2J.rec").error,
              "a\\nb\\e[2J.rec:1: empty, not a boxing recording");
}

// What editors and disks do to a recording that is still one: CRLF line
// ends, a byte-order mark, a last line cut short.
TEST(Recording, WindowsLineEndsAByteOrderMarkAndACutLastLineAreRead) {
    const std::string body = "key 9 9 48 11 0\nend 9 9 stopped\n";
    struct Case {
        std::string what;
        std::string text;
        size_t events;
        bool ended;
        std::optional<size_t> cut_line;
    };
    auto crlf = [](std::string text) {
        std::string result;
        for (char c : text) {
            result += c == '\n' ? std::string("\r\n") : std::string(1, c);
        }
        return result;
    };
    const std::vector<Case> cases = {
        {"CRLF", crlf(kSeeded + body), 1, true, std::nullopt},
        {"byte-order mark", "\xEF\xBB\xBF" + kSeeded + body, 1, true, std::nullopt},
        {"both", "\xEF\xBB\xBF" + crlf(kSeeded + body), 1, true, std::nullopt},
        {"cut in a key", kSeeded + "key 9 9 48 11 0\nkey 9 9 1", 1, false, 5},
        {"cut in the end line", kSeeded + body.substr(0, body.size() - 3), 1, false, 5},
        {"cut after the outcome", kSeeded + "outcome winner X\nend 9", 0, false, 5},
        {"cut in the seed", kHeader + "seed 360", 0, false, 3},
        {"header without a line end", "boxing-recording 1\nprogram 1.0.0", 0, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadBack r = read_back(c.text);
        ASSERT_FALSE(r.error) << *r.error;
        // Also shows that no carriage return stays on the version in the CRLF cases.
        EXPECT_EQ(r.program_version, "1.0.0");
        EXPECT_EQ(r.events.size(), c.events);
        EXPECT_EQ(r.end.has_value(), c.ended);
        EXPECT_EQ(r.cut_line, c.cut_line);
    }
}

// The reader keeps to its bounds however long the file: a run of keys at
// one step is refused at the first key over the bound.
TEST(Recording, TooManyEntriesAtOneStepAreRefusedWhereTheyGoOver) {
    std::string text = kSeeded;
    for (size_t key = 0; key <= kMostKeysAtOneStep; ++key) {
        text += "key 9 9 48 11 0\n";
    }
    EXPECT_EQ(read_back(text).error, "game.rec:4100: more than 4096 entries at step 9");
    // One key line is 16 bytes with its line end, so this removes the last key and leaves exactly
    // the bound, which is accepted.
    text.resize(text.size() - 16);
    EXPECT_FALSE(read_back(text).error);
}

// A pipe is read as its bytes come: each entry as soon as its line is whole,
// and a wait for the next ends at the stop.
TEST(Recording, APipeIsReadAsItComesAndItsWaitEndsAtTheStop) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    FileDescriptor writer(ends[1]);
    RecordingReader reader(FileDescriptor(ends[0]), "pipe.rec");
    std::atomic<bool> stop{false};
    reader.stop_when([&stop] { return stop.load(); });
    // Should the reader wait for more than is there, this ends the wait.
    std::atomic<bool> done{false};
    std::thread guard([&stop, &done] {
        for (int waited = 0; waited < 500 && !done.load(); ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!done.load()) {
            stop.store(true);
        }
    });
    const std::string lines = kSeeded + "key 9 9 48 11 0\n";
    ASSERT_EQ(::write(writer.get(), lines.data(), lines.size()),
              static_cast<ssize_t>(lines.size()));
    ASSERT_FALSE(reader.start());
    const Result<RecordingEntry> key = reader.next();
    ASSERT_TRUE(key.ok()) << key.failure().message;
    EXPECT_EQ(key.value().kind, RecordingEntry::Kind::kEvent);
    EXPECT_FALSE(stop.load()) << "the entry came only with the stop";

    // Nothing more comes; the stop does, while the reader waits.
    done.store(true);
    guard.join();
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop.store(true);
    });
    const Result<RecordingEntry> next = reader.next();
    stopper.join();
    ASSERT_FALSE(next.ok());
    EXPECT_EQ(next.failure().message, "pipe.rec: the reading was stopped");
    EXPECT_TRUE(reader.stopped());
}

TEST(Recording, FilesThatCannotBeOpenedOrCreatedSayWhy) {
    Result<std::unique_ptr<RecordingReader>> missing =
        RecordingReader::open("/nonexistent/game.rec");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.failure().message,
              "/nonexistent/game.rec: cannot be opened: No such file or directory");
    Result<std::unique_ptr<RecordingReader>> folder = RecordingReader::open("/");
    ASSERT_TRUE(folder.ok());
    // Opening a folder for reading succeeds; only the first read fails, so the error comes from
    // check_recording and not from open.
    EXPECT_EQ(check_recording(*folder.value())->message, "/: cannot be read: Is a directory");
    Result<std::unique_ptr<RecordingFile>> created =
        RecordingFile::create("/nonexistent/game.rec", "1.0.0");
    ASSERT_FALSE(created.ok());
    // The message names the .part file because that is the one create() makes first.
    EXPECT_EQ(created.failure().message,
              "/nonexistent/game.rec.part: cannot be created: No such file or directory");
}

}  // namespace
