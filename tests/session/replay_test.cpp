// Whole games played headless by a scripted player and recorded as they go,
// then replayed headless from their recordings.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "console/checkpoint.h"
#include "game/game_script.h"
#include "game/outcome.h"
#include "game/pacer.h"
#include "host/headless.h"
#include "session/read_back.h"
#include "session/recorder.h"
#include "session/recording.h"
#include "session/replayer.h"
#include "session/session_recording.h"
#include "support/headless_game.h"
#include "support/memory_file.h"

namespace {

// A stream into memory (open_memstream). Its text is complete once the
// stream is flushed or closed, by whoever owns it by then.
class MemoryStream {
  public:
    MemoryStream() : file(open_memstream(&buffer_, &size_)) {}
    ~MemoryStream() { std::free(buffer_); }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;
    std::string text() const { return std::string(buffer_, size_); }

    std::FILE* file;

  private:
    char* buffer_ = nullptr;
    size_t size_ = 0;
};

std::vector<std::string> lines_of(const std::string& text, const std::string& prefix = "") {
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) == 0) {
            found.push_back(line);
        }
    }
    return found;
}

// A game played by a scripted player (keys queued on the HeadlessGame,
// on_pass for the fight) and recorded by the Recorder as it goes.
struct RecordedSession {
    void play() {
        std::FILE* memory = std::tmpfile();
        {
            RecordingFile file(dup(fileno(memory)), "memory");
            file.write(header_lines("test"));
            Recorder recorder(game.console, file, [this] {
                return game_outcome(game.cells, game.console.screen.active());
            });
            game.console.observer = &recorder;
            ended = game.run();
            game.console.observer = nullptr;
        }
        std::rewind(memory);
        recording.clear();
        for (int c = std::getc(memory); c != EOF; c = std::getc(memory)) {
            recording += static_cast<char>(c);
        }
        std::fclose(memory);
    }

    HeadlessGame game;
    std::string recording;
    bool ended = false;
};

struct Replay {
    int code = -1;
    std::string out;
    std::string err;
};

Replay replay(const std::string& text) {
    RecordingReader reader(memory_file(text), "game.rec");
    if (MaybeFailure problem = reader.start()) {
        ADD_FAILURE() << problem->message;
        return {};
    }
    MemoryStream out;
    MemoryStream err;
    Replay result;
    const ReplayVerdict verdict = replay_headless(reader, err.file);
    report_replay(verdict, "game.rec", out.file, err.file);
    result.code = replay_exit_code(verdict);
    std::fclose(out.file);
    std::fclose(err.file);
    result.out = out.text();
    result.err = err.text();
    return result;
}

// The recording's outcome as a replay prints it.
std::string outcome_text(const std::string& recording) {
    std::string text;
    for (const std::string& line : lines_of(recording, "outcome ")) {
        text += line.substr(8) + "\n";
    }
    return text;
}

// Rows 1-6 of the final screen as the outcome gives them.
std::vector<std::string> final_table(HeadlessGame& game) {
    std::vector<std::string> table;
    const std::vector<std::string> rows = game.rows();
    for (int row = 0; row < 6; ++row) {
        table.push_back("table " + rows[row]);
    }
    return table;
}

std::vector<std::string> table_lines(const std::string& recording) {
    return lines_of(recording, "outcome table ");
}

// Nine 1:00 rounds at a difficulty that does no damage; the player throws a
// punch whenever it stands at guard with nothing in the KeyBuffer.
void play_nine_rounds(RecordedSession& session) {
    HeadlessGame& game = session.game;
    game.type_line("7");
    game.queue(kDownKey);
    game.queue(kEnterKeyPress);
    int punches = 0;
    game.pacer.on_pass = [&game, &punches](PaceLoop loop) {
        const Key keys[] = {kRightKey, kLeftKey, kUpKey};
        if (loop == PaceLoop::kFightPass && game.cells.player_action == 0 &&
            game.console.keys.empty()) {
            game.press(keys[punches++ % 3]);
        }
    };
    session.play();
}

TEST(Replay, NineRoundsReplayToTheRecordedOutcome) {
    RecordedSession session;
    play_nine_rounds(session);
    ASSERT_TRUE(session.ended);
    EXPECT_EQ(session.game.cells.round_number, 10);
    EXPECT_EQ(lines_of(session.recording, "outcome winner ").size(), 1u);
    EXPECT_EQ(lines_of(session.recording, "outcome round "),
              std::vector<std::string>{"outcome round 9"});
    std::vector<std::string> shown;
    for (const std::string& line : final_table(session.game)) {
        shown.push_back("outcome " + line);
    }
    EXPECT_EQ(table_lines(session.recording), shown);
    // Two waits in every break, then the decision's and the table's.
    EXPECT_EQ(lines_of(session.recording, "wait ").size(), 8u * 2 + 2);

    const Replay result = replay(session.recording);
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, outcome_text(session.recording));
}

// A created boxer at difficulty 6 goes down at every punch that lands on
// it; keys pressed during the counts and the banners stay in the KeyBuffer
// and are read after them.
TEST(Replay, KeysPressedDuringCountsAndBannersReplay) {
    RecordedSession session;
    HeadlessGame& game = session.game;
    game.type_line("6");
    game.queue(kUpKey);
    game.queue(kEnterKeyPress);
    game.type_line("KEYS");
    for (int k = 0; k < 200; ++k) {
        game.queue(typed_key(k % 2 == 0 ? '1' : '2'));
    }
    game.queue(typed_key('0'));
    int during_counts = 0;
    int during_banners = 0;
    game.pacer.on_pass = [&](PaceLoop loop) {
        const uint64_t turn = game.pacer.passes_since_begin(loop);
        if (loop == PaceLoop::kCountTurn && turn % 1500 == 700) {
            game.press(kRightKey);
            ++during_counts;
        } else if (loop == PaceLoop::kBusyWait && turn == 1000) {
            game.press(kLeftKey);
            ++during_banners;
        } else if (loop == PaceLoop::kFightPass && turn % 40 == 0) {
            game.press(kDownKey);
        }
    };
    session.play();
    ASSERT_TRUE(session.ended);
    EXPECT_GT(during_counts, 0);
    EXPECT_GT(during_banners, 0);
    EXPECT_EQ(lines_of(session.recording, "outcome winner ").size(), 1u);

    const Replay result = replay(session.recording);
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, outcome_text(session.recording));
}

// The end line of a stopped session: its step and statement.
ScriptPosition stopped_at(const std::string& recording) {
    const std::vector<std::string> end = lines_of(recording, "end ");
    ScriptPosition at;
    char how[16] = {};
    if (end.size() != 1 ||
        std::sscanf(end[0].c_str(), "end %lu %u %15s", &at.step, &at.line, how) != 3 ||
        std::string(how) != "stopped") {
        ADD_FAILURE() << "no single 'end ... stopped' line in:\n" << recording;
    }
    return at;
}

std::string ends_at(const ScriptPosition& at) {
    return "the recording ends at statement " + std::to_string(at.line) + " (step " +
           std::to_string(at.step) + "), before the game's end\n";
}

// The window closed in the middle of the game: the replay goes as far as
// the session did and says where that was.
TEST(Replay, StoppedSessionsReplayToWhereTheyStopped) {
    struct Moment {
        const char* what;
        const char* difficulty;
        bool create;
        // Called at every delay of the clock: true to stop now.
        std::function<bool(HeadlessGame&)> stop_now;
    };
    const std::vector<Moment> moments = {
        {"in a round", "1", false,
         [](HeadlessGame& game) { return game.pacer.passes(PaceLoop::kFightPass) >= 700; }},
        {"in a round break's wait", "0", false,
         [](HeadlessGame& game) { return game.console.position.line == 155; }},
        {"typing the name", "1", true,
         [](HeadlessGame& game) { return game.cells.created_name == "AB"; }},
    };
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.what);
        RecordedSession session;
        HeadlessGame& game = session.game;
        game.type_line(moment.difficulty);
        if (moment.create) {
            game.queue(kUpKey);
            game.queue(kEnterKeyPress);
            game.type("ABC");
        } else {
            game.queue(kEnterKeyPress);
        }
        game.pacer.on_pass = [&game](PaceLoop loop) {
            const uint64_t pass = game.pacer.passes(PaceLoop::kFightPass);
            if (loop == PaceLoop::kFightPass && pass % 30 == 0) {
                game.press(pass % 60 == 0 ? kRightKey : kDownKey);
            }
        };
        game.on_delay = [&] {
            if (moment.stop_now(game)) {
                game.stop_now();
            }
        };
        session.play();
        ASSERT_FALSE(session.ended);
        EXPECT_TRUE(lines_of(session.recording, "outcome ").empty());
        const ScriptPosition end = stopped_at(session.recording);
        const Replay result = replay(session.recording);
        EXPECT_EQ(result.code, 0) << result.err;
        EXPECT_EQ(result.out, ends_at(end));
    }
}

// Cut off after its tenth key, as a crash leaves it: the replay takes that
// key and stops at the next one the script asks for.
TEST(Replay, ARecordingCutShortReplaysToItsLastEntry) {
    RecordedSession session;
    HeadlessGame& game = session.game;
    game.type_line("1");
    game.queue(kEnterKeyPress);
    game.pacer.on_pass = [&game](PaceLoop loop) {
        const uint64_t pass = game.pacer.passes(PaceLoop::kFightPass);
        if (loop == PaceLoop::kFightPass && pass % 30 == 0) {
            game.press(kRightKey);
        }
        if (pass == 700) {
            game.stop_now();
        }
    };
    session.play();
    std::string cut;
    int keys = 0;
    for (const std::string& entry : lines_of(session.recording)) {
        cut += entry + "\n";
        if (entry.rfind("key ", 0) == 0 && ++keys == 10) {
            break;
        }
    }
    uint64_t last_key_step = 0;
    ASSERT_EQ(std::sscanf(lines_of(cut, "key ").back().c_str(), "key %lu", &last_key_step), 1);
    const Replay result = replay(cut);
    EXPECT_EQ(result.code, 0) << result.err;
    ScriptPosition at;
    ASSERT_EQ(std::sscanf(result.out.c_str(), "the recording ends at statement %u (step %lu)",
                          &at.line, &at.step),
              2)
        << result.out;
    // The next fight pass's read_key.
    EXPECT_EQ(at.line, 195u);
    EXPECT_GT(at.step, last_key_step);
    EXPECT_LT(at.step, stopped_at(session.recording).step);
}

// Difficulty 0: every round ends in its first pass, and the breaks' waits
// are answered as a player would who presses Shift.
std::string short_game_recording() {
    RecordedSession session;
    session.game.type_line("0");
    session.game.queue(kDownKey);
    session.game.queue(kEnterKeyPress);
    session.play();
    EXPECT_TRUE(session.ended);
    return session.recording;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The first line that starts with prefix, with its line end.
std::string first_line(const std::string& text, const std::string& prefix) {
    const std::vector<std::string> found = lines_of(text, prefix);
    return found.empty() ? "" : found.front() + "\n";
}

TEST(Replay, TheSameRecordingReplaysTheSameByteForByte) {
    const std::string recording = short_game_recording();
    const Replay first = replay(recording);
    EXPECT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.out, outcome_text(recording));
    const Replay second = replay(recording);
    EXPECT_EQ(second.code, first.code);
    EXPECT_EQ(second.out, first.out);
    EXPECT_EQ(second.err, first.err);
}

TEST(Replay, ARecordingTheGameNoLongerFollowsDiverges) {
    const std::string recording = short_game_recording();
    const std::string seed = first_line(recording, "seed ");
    // The menu's Down.
    const std::string down = lines_of(recording, "key ").at(2) + "\n";
    const std::string wait = first_line(recording, "wait ");
    const std::string winner = first_line(recording, "outcome winner ");
    ASSERT_FALSE(wait.empty() || winner.empty());
    uint64_t step = 0;
    uint32_t line = 0;
    unsigned character = 0;
    unsigned scan = 0;
    ASSERT_EQ(std::sscanf(down.c_str(), "key %lu %u %u %u", &step, &line, &character, &scan), 4);
    ASSERT_EQ(scan, 80u);
    const std::string moved = "key " + std::to_string(step + 1) + " " + std::to_string(line) + " " +
                              std::to_string(character) + " " + std::to_string(scan) + " 0\n";
    struct Case {
        std::string what;
        std::string recording;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"another seed", replaced(recording, seed, "seed 12345.5\n"),
         "replay diverged at statement 340: the outcome differs from the recorded one"},
        {"a key a step late", replaced(recording, down, moved), ", which the game passed by"},
        {"a wait left out", replaced(recording, wait, ""),
         ": the game waits for a key, which the recording does not press"},
        {"another outcome", replaced(recording, winner, "outcome winner NOBODY\n"),
         "replay diverged at statement 340: the outcome differs from the recorded one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Replay result = replay(c.recording);
        EXPECT_EQ(result.code, kReplayDiverged);
        EXPECT_EQ(result.err.rfind("boxing: game.rec: replay diverged at statement ", 0), 0u)
            << result.err;
        EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
        EXPECT_EQ(replay(c.recording).err, result.err);
    }
}

// In the window the replay ignores the player's keys, and the game's end
// waits for the viewer's key.
TEST(Replay, InTheWindowThePlayersKeysAreIgnoredUntilTheEnd) {
    const std::string recording = short_game_recording();
    RecordingReader reader(memory_file(recording), "game.rec");
    ASSERT_FALSE(reader.start());

    HeadlessGame viewer;
    viewer.type_line("5");
    viewer.queue(kUpKey);
    viewer.queue(kEnterKeyPress);
    Replayer replayer(
        viewer.console, reader,
        [&viewer] { return game_outcome(viewer.cells, viewer.console.screen.active()); },
        Replayer::Mode::kWindow);
    viewer.console.observer = &replayer;
    EXPECT_TRUE(viewer.run());  // ended by the harness's key at the end
    EXPECT_EQ(viewer.cells.difficulty, 0);
    EXPECT_EQ(viewer.cells.player_boxer, 2);
    EXPECT_EQ(replayer.verdict().kind, ReplayVerdict::Kind::kMatched);
    EXPECT_EQ(replayer.verdict().outcome, read_back(recording).outcome);
}

// A session that goes beyond what a recording holds is recorded up to
// there, as one stopped there, and replays to there: too many keys at one
// step (typed input taken on and on).
TEST(Replay, TypingOnAndOnIsRecordedUpToTheBound) {
    RecordedSession session;
    HeadlessGame& game = session.game;
    game.type(std::string(kMostKeysAtOneStep + 10, '1'));
    game.queue(kEnterKeyPress);
    game.on_delay = [&game] {
        if (game.console.position.step > 100) {
            game.stop_now();
        }
    };
    session.play();
    const ReadBack back = read_back(session.recording);
    ASSERT_FALSE(back.error) << *back.error;
    EXPECT_EQ(back.events.size(), kMostKeysAtOneStep);
    ASSERT_TRUE(back.end);
    EXPECT_FALSE(back.end->game_over);
    EXPECT_EQ(back.end->at.step, 9u);
    const Replay result = replay(session.recording);
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, "the recording ends at statement 9 (step 9), before the game's end\n");
}

// The last step a recording holds ends it (the game goes on unrecorded);
// checked at the checkpoint itself, since an idle menu takes a long while
// to get there.
TEST(Replay, TheRecorderEndsItsRecordingAtTheLastStep) {
    std::FILE* memory = std::tmpfile();
    {
        HeadlessGame game;
        RecordingFile file(dup(fileno(memory)), "memory");
        Recorder recorder(game.console, file, [] { return std::vector<std::string>{}; });
        game.console.observer = &recorder;
        game.console.position = {kLastRecordedStep - 2, 27};
        checkpoint(game.console, 28);
        EXPECT_EQ(recorder.key_taken(KeyEntry{0, 80}), (KeyEntry{0, 80}));
        checkpoint(game.console, 29);
        EXPECT_EQ(recorder.key_taken(KeyEntry{0, 72}), (KeyEntry{0, 72}));
        recorder.program_stopping();
        game.console.observer = nullptr;
    }
    std::rewind(memory);
    std::string text;
    for (int c = std::getc(memory); c != EOF; c = std::getc(memory)) {
        text += static_cast<char>(c);
    }
    std::fclose(memory);
    EXPECT_EQ(text, "key 16777215 28 0 80 0\nend 16777216 29 stopped\n");
}

}  // namespace

// The bell waits 0.45 s on the console's clock: a headless replay of a game
// with bells in it (a Ctrl+G typed at the difficulty prompt and one in the
// created boxer's name, each echoed as a printed byte 7 that the line does
// not keep) moves its clock on by as much for each tone and waits for none
// of them in real time.
TEST(Replay, BellsWaitOnTheHeadlessClock) {
    RecordedSession session;
    HeadlessGame& game = session.game;
    game.type_line("\a6");
    game.queue(kUpKey);
    game.queue(kEnterKeyPress);
    game.type_line("K\aY");
    for (int k = 0; k < 200; ++k) {
        game.queue(typed_key(k % 2 == 0 ? '1' : '2'));
    }
    game.queue(typed_key('0'));
    session.play();
    ASSERT_TRUE(session.ended);

    RecordingReader reader(memory_file(session.recording), "bells.rec");
    ASSERT_FALSE(reader.start());
    RecordingBell bell;
    HeadlessMachine machine(&bell);
    int bell_waits = 0;
    machine.on_wait = [&] {
        if (machine.clock.last_delay == 450) {
            ++bell_waits;
        }
    };
    GameCells cells;
    Replayer replayer(
        machine.console, reader,
        [&] { return game_outcome(cells, machine.console.screen.active()); },
        Replayer::Mode::kHeadless);
    machine.console.observer = &replayer;
    NoWaitPacer pacer;
    try {
        run_game(machine.console, pacer, cells);
    } catch (const ProgramStopped&) {
    }
    EXPECT_EQ(replayer.verdict().kind, ReplayVerdict::Kind::kMatched);
    EXPECT_EQ(cells.created_name, "KY");
    EXPECT_EQ(bell.tones.size(), 2u);
    EXPECT_EQ(bell_waits, static_cast<int>(bell.tones.size()));
}
