#include "session/recording.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>

namespace {

constexpr std::string_view kFormatName = "boxing-recording";
// Far longer than any line the program writes (a 255-character name in
// UTF-8 is at most 765 bytes), short enough that no file can make a reader
// hold more than this of a line.
constexpr size_t kLongestLine = 4096;
constexpr double kSecondsInADay = 86400;

std::string not_a_recording() {
    return "not a boxing recording (the first line must be '" + std::string(kFormatName) + " " +
           std::to_string(kRecordingFormatVersion) + "')";
}

std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> result;
    size_t start = 0;
    for (;;) {
        const size_t blank = line.find(' ', start);
        result.push_back(line.substr(start, blank - start));
        if (blank == std::string_view::npos) {
            return result;
        }
        start = blank + 1;
    }
}

template <typename Number>
bool parse_number(std::string_view text, Number& value) {
    const char* end = text.data() + text.size();
    auto [stop, problem] = std::from_chars(text.data(), end, value);
    return !text.empty() && problem == std::errc() && stop == end;
}

// A decimal number as from_chars reads one (the browser build's library
// reads no floating-point numbers that way): digits with an optional sign,
// point and exponent, nothing before or after, in the C locale's notation
// whatever the locale.
bool parse_number(std::string_view text, double& value) {
    std::string_view magnitude = text.starts_with('-') ? text.substr(1) : text;
    std::string lower(magnitude);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    });
    if (lower == "nan" || lower == "inf" || lower == "infinity") {
        const double special = lower == "nan" ? std::numeric_limits<double>::quiet_NaN()
                                              : std::numeric_limits<double>::infinity();
        value = text.starts_with('-') ? -special : special;
        return true;
    }
    if (text.empty() || text.size() > 64 || text.front() == '+' ||
        text.find_first_not_of("0123456789.eE+-") != std::string_view::npos) {
        return false;
    }
    const std::string copy(text);
    std::istringstream in(copy);
    in.imbue(std::locale::classic());
    in >> value;
    return !in.fail() && in.peek() == std::char_traits<char>::eof();
}

std::string quoted(std::string_view text) {
    std::string result;
    result.reserve(text.size() + 2);
    result.append(1, '\'').append(text).append(1, '\'');
    return result;
}

// Reads the lines of a recording one at a time and checks their order.
class Reader {
  public:
    explicit Reader(std::string name) : name_(std::move(name)) {}

    // false when the line is wrong (error() then says why).
    bool take(std::string_view line);
    // false when the file stops where it may not.
    bool finish();

    Recording& recording() { return recording_; }
    const std::string& error() const { return error_; }
    size_t line_number() const { return number_; }
    void fail_at(size_t number, const std::string& problem) {
        error_ = name_ + ":" + std::to_string(number) + ": " + problem;
    }

  private:
    enum class Part { kHeader, kProgram, kEvents, kOutcome, kAfterEnd };

    bool fail(const std::string& problem) {
        fail_at(number_, problem);
        return false;
    }
    bool take_header(const std::vector<std::string_view>& w);
    bool take_seed(const std::vector<std::string_view>& w);
    bool take_event(const std::vector<std::string_view>& w);
    bool take_end(const std::vector<std::string_view>& w);
    bool position(std::string_view what, std::string_view step, std::string_view line,
                  ScriptPosition& at);
    bool byte(std::string_view what, std::string_view text, uint8_t& value);

    std::string name_;
    Recording recording_;
    Part part_ = Part::kHeader;
    size_t number_ = 0;
    std::string error_;
};

bool Reader::take(std::string_view line) {
    ++number_;
    if (part_ == Part::kHeader) {
        return take_header(words(line));
    }
    if (line.empty()) {
        return fail("an empty line");
    }
    for (char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return fail("a control character in the line");
        }
    }
    const std::vector<std::string_view> w = words(line);
    switch (part_) {
        case Part::kProgram:
            if (w[0] != "program" || w.size() != 2 || w[1].empty()) {
                return fail("the second line must be 'program VERSION'");
            }
            recording_.program_version = std::string(w[1]);
            part_ = Part::kEvents;
            return true;
        case Part::kAfterEnd:
            return fail("a line after the end line");
        case Part::kHeader:
        case Part::kEvents:
        case Part::kOutcome:
            break;
    }
    if (w[0] == "outcome") {
        if (w.size() < 2) {
            return fail("'outcome' needs its text");
        }
        recording_.outcome.push_back(std::string(line.substr(w[0].size() + 1)));
        part_ = Part::kOutcome;
        return true;
    }
    if (w[0] == "end") {
        return take_end(w);
    }
    if (part_ == Part::kOutcome) {
        return fail(quoted(w[0]) + " after the outcome");
    }
    if (w[0] == "seed") {
        return take_seed(w);
    }
    if (w[0] == "key" || w[0] == "wait") {
        return take_event(w);
    }
    return fail("unknown entry " + quoted(w[0]));
}

bool Reader::take_header(const std::vector<std::string_view>& w) {
    int version = 0;
    if (w[0] != kFormatName || w.size() != 2 || !parse_number(w[1], version) || version < 1) {
        return fail(not_a_recording());
    }
    if (version > kRecordingFormatVersion) {
        return fail("format version " + std::to_string(version) +
                    " is newer than this program reads (" +
                    std::to_string(kRecordingFormatVersion) + ")");
    }
    part_ = Part::kProgram;
    return true;
}

bool Reader::take_seed(const std::vector<std::string_view>& w) {
    if (recording_.seed || !recording_.events.empty()) {
        return fail("a second seed");
    }
    double seconds = 0;
    if (w.size() != 2 || !parse_number(w[1], seconds)) {
        return fail("'seed' needs one number");
    }
    if (!(seconds >= 0 && seconds <= kSecondsInADay)) {
        return fail("seed " + std::string(w[1]) + " is not a time of day in seconds");
    }
    recording_.seed = seconds;
    return true;
}

bool Reader::position(std::string_view what, std::string_view step, std::string_view line,
                      ScriptPosition& at) {
    if (!parse_number(step, at.step)) {
        return fail("bad step " + quoted(step) + " in " + quoted(what));
    }
    if (!parse_number(line, at.line)) {
        return fail("bad statement number " + quoted(line) + " in " + quoted(what));
    }
    const std::vector<RecordedEvent>& events = recording_.events;
    if (!events.empty() && at.step < events.back().at.step) {
        return fail("step " + std::string(step) + " comes before the step of an entry above (" +
                    std::to_string(events.back().at.step) + ")");
    }
    return true;
}

bool Reader::byte(std::string_view what, std::string_view text, uint8_t& value) {
    unsigned number = 0;
    if (!parse_number(text, number) || number > 255) {
        return fail("bad " + std::string(what) + " " + quoted(text) + " in 'key': a byte, 0-255");
    }
    value = static_cast<uint8_t>(number);
    return true;
}

bool Reader::take_event(const std::vector<std::string_view>& w) {
    if (!recording_.seed) {
        return fail(quoted(w[0]) + " before the seed");
    }
    RecordedEvent event;
    if (w[0] == "key") {
        if (w.size() != 6) {
            return fail("'key' needs five numbers: step, statement, character, scan, milliseconds");
        }
        event.kind = RecordedEvent::Kind::kKey;
        if (!position(w[0], w[1], w[2], event.at) ||
            !byte("character", w[3], event.key.character) || !byte("scan", w[4], event.key.scan)) {
            return false;
        }
    } else {
        if (w.size() != 5) {
            return fail("'wait' needs four numbers: step, statement, timed (0 or 1), milliseconds");
        }
        event.kind = RecordedEvent::Kind::kWait;
        if (!position(w[0], w[1], w[2], event.at)) {
            return false;
        }
        if (w[3] != "0" && w[3] != "1") {
            return fail("bad timed " + quoted(w[3]) + " in 'wait': 0 or 1");
        }
        event.timed = w[3] == "1";
    }
    if (!parse_number(w.back(), event.ms)) {
        return fail("bad milliseconds " + quoted(w.back()) + " in " + quoted(w[0]));
    }
    recording_.events.push_back(event);
    return true;
}

bool Reader::take_end(const std::vector<std::string_view>& w) {
    if (w.size() != 4 || (w[3] != "game-over" && w[3] != "stopped")) {
        return fail("'end' needs a step, a statement and 'game-over' or 'stopped'");
    }
    RecordedEnd end;
    if (!position(w[0], w[1], w[2], end.at)) {
        return false;
    }
    end.game_over = w[3] == "game-over";
    if (end.game_over && part_ != Part::kOutcome) {
        return fail("'end game-over' without the outcome before it");
    }
    if (!end.game_over && part_ == Part::kOutcome) {
        return fail("'end stopped' after the outcome");
    }
    recording_.end = end;
    part_ = Part::kAfterEnd;
    return true;
}

bool Reader::finish() {
    switch (part_) {
        case Part::kHeader:
            fail_at(1, "empty, not a boxing recording");
            return false;
        case Part::kProgram:
            fail_at(2, "the program line is missing");
            return false;
        case Part::kOutcome:
            fail_at(number_, "the outcome has no end line after it (the file is cut short)");
            return false;
        case Part::kEvents:
        case Part::kAfterEnd:
            return true;
    }
    return true;
}

// The shortest text with a point that reads back as the same double (a seed
// is a time of day: no exponent is ever needed).
std::string number_text(double value) {
    std::string text;
    for (int decimals = 0; decimals <= 17; ++decimals) {
        std::ostringstream out;
        out.imbue(std::locale::classic());
        out << std::fixed << std::setprecision(decimals) << value;
        text = out.str();
        double back = 0;
        if (parse_number(text, back) && back == value) {
            break;
        }
    }
    return text;
}

std::string position_text(const ScriptPosition& at) {
    return std::to_string(at.step) + " " + std::to_string(at.line);
}

}  // namespace

std::string header_lines(std::string_view program_version) {
    return std::string(kFormatName) + " " + std::to_string(kRecordingFormatVersion) + "\nprogram " +
           std::string(program_version) + "\n";
}

std::string seed_line(double seconds) {
    return "seed " + number_text(seconds) + "\n";
}

std::string event_line(const RecordedEvent& event) {
    if (event.kind == RecordedEvent::Kind::kKey) {
        return "key " + position_text(event.at) + " " + std::to_string(event.key.character) + " " +
               std::to_string(event.key.scan) + " " + std::to_string(event.ms) + "\n";
    }
    return "wait " + position_text(event.at) + " " + (event.timed ? "1 " : "0 ") +
           std::to_string(event.ms) + "\n";
}

std::string outcome_line(std::string_view text) {
    return "outcome " + std::string(text) + "\n";
}

std::string end_line(const RecordedEnd& end) {
    return "end " + position_text(end.at) + (end.game_over ? " game-over\n" : " stopped\n");
}

RecordingRead read_recording(std::FILE* file, const std::string& name) {
    Reader reader(name);
    RecordingRead read;
    std::string line;
    bool too_long = false;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        if (c != '\n') {
            if (line.size() == kLongestLine) {
                too_long = true;
                break;
            }
            line += static_cast<char>(c);
            continue;
        }
        if (!reader.take(line)) {
            read.error = reader.error();
            return read;
        }
        line.clear();
    }
    const size_t next = reader.line_number() + 1;
    if (too_long) {
        reader.fail_at(next, next == 1
                                 ? not_a_recording()
                                 : "a line longer than " + std::to_string(kLongestLine) + " bytes");
    } else if (std::ferror(file)) {
        read.error = name + ": cannot be read: " + std::strerror(errno);
        return read;
    } else if (!line.empty()) {
        reader.fail_at(next, "the last line has no line end (the file is cut short)");
    } else if (reader.finish()) {
        read.recording = std::move(reader.recording());
        return read;
    }
    read.error = reader.error();
    return read;
}

RecordingRead load_recording(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "re");
    if (file == nullptr) {
        RecordingRead read;
        read.error = path + ": cannot be opened: " + std::strerror(errno);
        return read;
    }
    RecordingRead read = read_recording(file, path);
    std::fclose(file);
    return read;
}

std::unique_ptr<RecordingFile> RecordingFile::create(const std::string& path,
                                                     std::string_view program_version,
                                                     std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "we");
    if (file == nullptr) {
        error = path + ": cannot be created: " + std::strerror(errno);
        return nullptr;
    }
    const std::string header = header_lines(program_version);
    if (std::fwrite(header.data(), 1, header.size(), file) != header.size() ||
        std::fflush(file) != 0) {
        error = path + ": cannot be written: " + std::strerror(errno);
        std::fclose(file);
        return nullptr;
    }
    return std::make_unique<RecordingFile>(file, path);
}

RecordingFile::~RecordingFile() {
    std::fclose(file_);
}

bool RecordingFile::write(const std::string& lines) {
    if (failed_) {
        return false;
    }
    if (std::fwrite(lines.data(), 1, lines.size(), file_) == lines.size() &&
        std::fflush(file_) == 0) {
        return true;
    }
    failed_ = true;
    std::fprintf(stderr,
                 "boxing: %s: cannot be written: %s; the rest of the game is not recorded\n",
                 name_.c_str(), std::strerror(errno));
    return false;
}

uint32_t StepTimer::elapsed(uint64_t step, uint32_t now) {
    if (step_ != step) {
        step_ = step;
        since_ = now;
    }
    return now - since_;
}
