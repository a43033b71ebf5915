// Plays one whole game headless, from the difficulty screen to the key at
// "Press any key to continue", and prints the resident size of the process
// (VmRSS and VmHWM from /proc/self/status) at the start of every round, at
// the end of the ninth and at the end of the game.
//
// The script runs on this thread with a clock that never sleeps and a pacer
// that never waits; a small feeder plays the host's part: it types the
// difficulty, takes the second boxer, throws punches and blocks during the
// rounds, presses a key at every wait (two per round break), and orders the
// stop once the script asks to end. Nothing else runs, so the same game can
// be run under valgrind.
//
//   headless_game [--judge] [--boxer N] [difficulty]
//
// The difficulty is 7 by default (nine full rounds, no damage); 0 ends every
// round at its first pass. The boxer is the menu's entry N, 2 by default; 6
// creates one named "SOAK" and spends its points on health, attack and super
// in turn. The exit code is 1 when the game did not reach
// end_program, when an error dialog was asked, or, with --judge, when the
// resident size at the end of round 9 is more than 1 MB above its size at
// the start of round 1 or the peak is 64 MB or more.

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "console/checkpoint.h"
#include "console/console.h"
#include "game/cells.h"
#include "game/game_script.h"
#include "game/pacer.h"
#include "host/headless.h"

namespace {

constexpr int64_t kGrowthLimitKb = 1024;
constexpr int64_t kPeakLimitKb = 64 * 1024;
// A wait that has gone on this long on the clock is answered with a key.
constexpr uint64_t kIdleMsBeforeKey = 10000;
// Fight passes between the player's actions.
constexpr uint64_t kPassesBetweenActions = 23;
// Far beyond any whole game: nine rounds of 6161 passes, plus the counts.
constexpr uint64_t kMaxFightPasses = 200000;
constexpr uint64_t kMaxDelays = 50000000;

struct Resident {
    int64_t rss_kb = -1;
    int64_t hwm_kb = -1;
};

int64_t status_field_kb(const std::string& line, std::string_view name) {
    if (line.compare(0, name.size(), name) != 0) {
        return -1;
    }
    return std::strtoll(line.c_str() + name.size(), nullptr, 10);
}

Resident read_resident() {
    Resident resident;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (int64_t kb = status_field_kb(line, "VmRSS:"); kb >= 0) {
            resident.rss_kb = kb;
        }
        if (int64_t kb = status_field_kb(line, "VmHWM:"); kb >= 0) {
            resident.hwm_kb = kb;
        }
    }
    return resident;
}

struct Key {
    uint8_t character;
    uint8_t scan;
};

constexpr Key kEnter{13, 0x1C};
constexpr Key kDown{0, 80};
// Right, left and long punches, and the block, in turn.
constexpr std::array<Key, 4> kFightKeys{{{0, 77}, {0, 75}, {0, 72}, {0, 80}}};

class Feeder;

class FeedingPacer : public Pacer {
  public:
    void begin(PaceLoop) override {}
    bool pass(PaceLoop loop) override;

    Feeder* feeder = nullptr;
};

struct RoundSample {
    uint64_t fight_passes = 0;
    Resident resident;
    bool taken = false;
};

// The host's part and the player's.
class Feeder {
  public:
    Feeder(Console& console, GameCells& cells) : console_(console), cells_(cells) {}

    void queue(Key key) { queued_.push_back(key); }
    void type_line(std::string_view text) {
        for (char character : text) {
            queue({static_cast<uint8_t>(character), 0});
        }
        queue(kEnter);
    }

    void on_delay(uint32_t ms);
    void on_pass(PaceLoop loop);

    // Samples by round: 1-9 at their first fight pass, 10 once round 9 is over.
    std::array<RoundSample, 11> rounds{};
    uint64_t fight_passes = 0;
    uint64_t keys_pressed = 0;
    bool runaway = false;

  private:
    void press(Key key) {
        console_.keys.push(key.character, key.scan);
        console_.key_pressed.store(1);
        ++keys_pressed;
    }
    void press_queued_key() {
        if (!queued_.empty() && console_.keys.empty()) {
            press(queued_.front());
            queued_.pop_front();
            idle_ms_ = 0;
        }
    }
    void sample_round();
    void stop_now() {
        console_.flags.stop_ordered.store(1);
        console_.flags.check_pending.store(1);
    }

    Console& console_;
    GameCells& cells_;
    std::deque<Key> queued_;
    uint64_t idle_ms_ = 0;
    uint64_t delays_ = 0;
    uint64_t next_action_key_ = 0;
};

bool FeedingPacer::pass(PaceLoop loop) {
    feeder->on_pass(loop);
    return false;
}

void Feeder::sample_round() {
    const int round = static_cast<int>(cells_.round_number);
    if (round < 1 || round > 10) {
        return;
    }
    RoundSample& sample = rounds[static_cast<size_t>(round)];
    if (!sample.taken) {
        sample.taken = true;
        sample.fight_passes = fight_passes;
        sample.resident = read_resident();
    }
}

void Feeder::on_delay(uint32_t ms) {
    ConsoleFlags& flags = console_.flags;
    if (flags.exit_requested.load() != 0 || (flags.threads_stopped.load() & 1) != 0) {
        flags.stop_ordered.store(1);
        return;
    }
    if (++delays_ > kMaxDelays) {
        runaway = true;
        stop_now();
        return;
    }
    if (cells_.round_number > 9) {
        sample_round();
    }
    // The refresh a typed line waits for when the display was held.
    if (flags.auto_display.load() == -1) {
        flags.auto_display.store(0);
    }
    if (!queued_.empty()) {
        press_queued_key();
        return;
    }
    // A wait for a key (a round break, the decision, the end): a key once
    // the wait has gone on for a while; it stays in the KeyBuffer.
    idle_ms_ += ms == 0 ? 1 : ms;
    if (idle_ms_ >= kIdleMsBeforeKey) {
        idle_ms_ = 0;
        if (console_.keys.empty()) {
            press(kEnter);
        } else {
            console_.key_pressed.store(1);
        }
    }
}

void Feeder::on_pass(PaceLoop loop) {
    idle_ms_ = 0;
    if (loop == PaceLoop::kMenuPass) {
        press_queued_key();
        return;
    }
    if (loop != PaceLoop::kFightPass) {
        return;
    }
    ++fight_passes;
    sample_round();
    if (fight_passes > kMaxFightPasses) {
        runaway = true;
        stop_now();
        return;
    }
    if (cells_.player_action == 0 && console_.keys.empty() &&
        fight_passes % kPassesBetweenActions == 0) {
        press(kFightKeys[next_action_key_++ % kFightKeys.size()]);
    }
}

void print_sample(const char* label, const Resident& resident) {
    std::printf("%-30s VmRSS %7lld kB   VmHWM %7lld kB\n", label,
                static_cast<long long>(resident.rss_kb), static_cast<long long>(resident.hwm_kb));
}

// The console, its clock, the feeder and the cells, made afresh for one game.
struct Session {
    HeadlessClock clock;
    HeadlessDialogs dialogs;
    Console console{clock, dialogs};
    GameCells cells;
    Feeder feeder{console, cells};
    FeedingPacer pacer;

    Session() {
        // 10:00 in the morning: a fixed seed.
        clock.now = 36000000;
        // The clock never sleeps: a delay moves time on at once and lets the
        // feeder act, as the host thread would while the script waits.
        clock.on_delay = [this] { feeder.on_delay(clock.last_delay); };
        dialogs.report = stderr;
        pacer.feeder = &feeder;
    }
};

}  // namespace

int main(int argc, char** argv) {
    bool judge = false;
    int boxer = 2;
    std::string difficulty = "7";
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--judge") == 0) {
            judge = true;
        } else if (std::strcmp(argv[k], "--boxer") == 0 && k + 1 < argc) {
            boxer = std::atoi(argv[++k]);
            if (boxer < 1 || boxer > 6) {
                std::fprintf(stderr, "the boxer is an entry from 1 to 6\n");
                return 2;
            }
        } else if (std::strncmp(argv[k], "--", 2) == 0) {
            std::fprintf(stderr, "usage: %s [--judge] [--boxer N] [difficulty]\n", argv[0]);
            return 2;
        } else {
            difficulty = argv[k];
        }
    }

    const Resident at_start = read_resident();
    auto session = std::make_unique<Session>();
    Feeder& feeder = session->feeder;
    feeder.type_line(difficulty);
    for (int entry = 1; entry < boxer; ++entry) {
        feeder.queue(kDown);
    }
    feeder.queue(kEnter);
    if (boxer == 6) {
        feeder.type_line("SOAK");
        for (int k = 0; k < 240; ++k) {
            feeder.queue({static_cast<uint8_t>('1' + k % 3), 0});
        }
        feeder.queue({'0', 0});
    }

    try {
        run_game(session->console, session->pacer, session->cells);
    } catch (const ProgramStopped&) {
    }
    const Resident at_end = read_resident();

    const bool ended = session->console.flags.exit_requested.load() != 0 && !feeder.runaway;
    std::printf("boxer %d, difficulty %s: %s after %llu fight passes, %llu keys, %d dialogs\n",
                boxer, difficulty.c_str(),
                ended ? "ended at the final key" : "did NOT end normally",
                static_cast<unsigned long long>(feeder.fight_passes),
                static_cast<unsigned long long>(feeder.keys_pressed),
                static_cast<int>(session->dialogs.asked.size() + session->dialogs.shown.size()));
    print_sample("before the console", at_start);
    char label[64];
    for (int round = 1; round <= 9; ++round) {
        const RoundSample& sample = feeder.rounds[static_cast<size_t>(round)];
        if (sample.taken) {
            std::snprintf(label, sizeof label, "start of round %d (pass %llu)", round,
                          static_cast<unsigned long long>(sample.fight_passes));
            print_sample(label, sample.resident);
        }
    }
    const RoundSample& round_1 = feeder.rounds[1];
    const RoundSample& after_9 = feeder.rounds[10];
    if (after_9.taken) {
        print_sample("end of round 9", after_9.resident);
    }
    print_sample("end of the game", at_end);

    bool within = true;
    if (round_1.taken && after_9.taken) {
        const int64_t growth = after_9.resident.rss_kb - round_1.resident.rss_kb;
        const bool steady = growth <= kGrowthLimitKb;
        std::printf("growth from round 1 to the end of round 9: %lld kB (limit %lld kB): %s\n",
                    static_cast<long long>(growth), static_cast<long long>(kGrowthLimitKb),
                    steady ? "within" : "OVER");
        within = within && steady;
    } else {
        std::printf("growth from round 1 to the end of round 9: not measured (no nine rounds)\n");
        within = false;
    }
    const bool low_peak = at_end.hwm_kb >= 0 && at_end.hwm_kb < kPeakLimitKb;
    std::printf("peak %lld kB (limit %lld kB): %s\n", static_cast<long long>(at_end.hwm_kb),
                static_cast<long long>(kPeakLimitKb), low_peak ? "within" : "OVER");
    within = within && low_peak;

    if (!ended || !session->dialogs.asked.empty() || !session->dialogs.shown.empty()) {
        return 1;
    }
    return judge && !within ? 1 : 0;
}
