// The recording file's lines: writing each entry, and reading a file back one
// line at a time with every check a replay relies on.
#include "session/recording.h"

#include <fcntl.h>
#include <locale.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "host/terminal_text.h"

namespace {

constexpr std::string_view kFormatName = "boxing-recording";
constexpr size_t kReadBlock = 65536;
constexpr double kSecondsInADay = 86400;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string not_a_recording() {
    return "not a boxing recording (the first line must be '" + std::string(kFormatName) + " " +
           std::to_string(kRecordingFormatVersion) + "')";
}

// Splits at each single blank, so "a  b" gives "a", "" and "b". An empty line gives one empty
// word, so w[0] exists for every caller. The views point into the line, which must outlive them.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> result;
    size_t start = 0;
    for (;;) {
        const size_t blank = line.find(' ', start);
        // Without a further blank the length is huge, and substr cuts it to what is left of the
        // line.
        result.push_back(line.substr(start, blank - start));
        if (blank == std::string_view::npos) {
            return result;
        }
        start = blank + 1;
    }
}

// The whole text must be the number: "12x", a leading blank or plus, and a value too large for the
// type all fail. The value may already be changed when the result is false, as "12x" stores 12
// first.
template <typename Number>
bool parse_number(std::string_view text, Number& value) {
    const char* end = text.data() + text.size();
    auto [stop, problem] = std::from_chars(text.data(), end, value);
    return !text.empty() && problem == std::errc() && stop == end;
}

// Numbers in the C locale's notation on this thread, whatever locale the
// process has, for as long as the object lives.
class CNumbers {
  public:
    CNumbers() : c_(newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0))) {
        if (c_ != static_cast<locale_t>(0)) {
            previous_ = uselocale(c_);
        }
    }
    ~CNumbers() {
        if (c_ != static_cast<locale_t>(0)) {
            uselocale(previous_);
            freelocale(c_);
        }
    }
    CNumbers(const CNumbers&) = delete;
    CNumbers& operator=(const CNumbers&) = delete;

  private:
    locale_t c_;
    locale_t previous_ = static_cast<locale_t>(0);
};

// A decimal number as from_chars reads one (the browser build's library
// reads no floating-point numbers that way): digits with an optional sign,
// point and exponent, nothing before or after, in the C locale's notation
// whatever the locale; a number beyond a double's range is none.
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
    const CNumbers c_numbers;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(copy.c_str(), &end);
    return end == copy.c_str() + copy.size() && errno != ERANGE;
}

// A word of the file in a message, escaped as every text from outside is.
std::string in_quotes(std::string_view text) {
    return "'" + printable(text) + "'";
}

// The shortest text with a point that reads back as the same double (a seed
// is a time of day: no exponent is ever needed).
std::string number_text(double value) {
    const CNumbers c_numbers;
    char text[64] = "";
    for (int decimals = 0; decimals <= 17; ++decimals) {
        std::snprintf(text, sizeof text, "%.*f", decimals, value);
        double back = 0;
        if (parse_number(text, back) && back == value) {
            break;
        }
    }
    return text;
}

// Step first, then statement number: the order in which RecordingReader::position takes them.
std::string position_text(const ScriptPosition& at) {
    return std::to_string(at.step) + " " + std::to_string(at.line);
}

}  // namespace

// The version must be one non-empty word, since take() refuses a program line that does not split
// into exactly two words.
std::string header_lines(std::string_view program_version) {
    return std::string(kFormatName) + " " + std::to_string(kRecordingFormatVersion) + "\nprogram " +
           std::string(program_version) + "\n";
}

std::string seed_line(double seconds) {
    return "seed " + number_text(seconds) + "\n";
}

// Key 13 with scan 28, taken at step 120, statement 300, after 250 ms becomes "key 120 300 13 28
// 250". Milliseconds come last in both kinds of entry, and take_event relies on that.
std::string event_line(const RecordedEvent& event) {
    if (event.kind == RecordedEvent::Kind::kKey) {
        return "key " + position_text(event.at) + " " + std::to_string(event.key.character) + " " +
               std::to_string(event.key.scan) + " " + std::to_string(event.ms) + "\n";
    }
    return "wait " + position_text(event.at) + " " + (event.timed ? "1 " : "0 ") +
           std::to_string(event.ms) + "\n";
}

// The text must hold no line break or other control character: a break would turn its rest into a
// separate entry, and the reader refuses the others.
std::string outcome_line(std::string_view text) {
    return "outcome " + std::string(text) + "\n";
}

std::string end_line(const RecordedEnd& end) {
    return "end " + position_text(end.at) + (end.game_over ? " game-over\n" : " stopped\n");
}

Result<std::unique_ptr<RecordingReader>> RecordingReader::open(const std::string& path) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.is_open()) {
        return Failure{printable(path) + ": cannot be opened: " + std::strerror(errno)};
    }
    return std::make_unique<RecordingReader>(std::move(file), path);
}

RecordingReader::RecordingReader(FileDescriptor file, std::string name)
    : file_(std::move(file)), name_(std::move(name)) {
    struct stat status {};
    waits_ =
        ::fstat(file_.get(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
}

bool RecordingReader::regular_file() const {
    struct stat status {};
    return ::fstat(file_.get(), &status) == 0 && S_ISREG(status.st_mode);
}

Failure RecordingReader::failure(std::initializer_list<std::string_view> problem) const {
    std::string text = printable(name_) + ":" + std::to_string(number_) + ": ";
    for (std::string_view part : problem) {
        text += part;
    }
    return Failure{std::move(text)};
}

long RecordingReader::fill() {
    for (;;) {
        if (stop_ && stop_()) {
            stopped_ = true;
            return -1;
        }
        // A pipe's or a terminal's bytes are waited for, the stop looked at
        // all the while; a file's are there.
        if (waits_) {
            pollfd ready{file_.get(), POLLIN, 0};
            const int events = ::poll(&ready, 1, kStopLookMs);
            if (events == 0 || (events < 0 && errno == EINTR)) {
                continue;
            }
            if (events < 0) {
                read_error_ = errno;
                return -1;
            }
        }
        const ssize_t count = ::read(file_.get(), buffer_.data(), buffer_.size());
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (count < 0) {
            read_error_ = errno;
            return -1;
        }
        return count;
    }
}

int RecordingReader::next_byte() {
    if (taken_ == buffered_) {
        if (buffer_.empty()) {
            buffer_.resize(kReadBlock);
        }
        const long count = fill();
        buffered_ = count > 0 ? static_cast<size_t>(count) : 0;
        taken_ = 0;
        if (buffered_ == 0) {
            return EOF;
        }
        bytes_ += buffered_;
    }
    return static_cast<unsigned char>(buffer_[taken_++]);
}

void RecordingReader::strip_line_end_marks() {
    // A file that went through a Windows editor keeps its CRLF ends and its
    // byte-order mark.
    if (!line_.empty() && line_.back() == '\r') {
        line_.pop_back();
    }
    if (number_ == 1 && line_.starts_with(kByteOrderMark)) {
        line_.erase(0, kByteOrderMark.size());
    }
}

Result<std::optional<std::string>> RecordingReader::read_line() {
    line_.clear();
    for (int c = next_byte(); c != EOF; c = next_byte()) {
        if (c == '\n') {
            ++number_;
            strip_line_end_marks();
            return std::optional<std::string>(line_);
        }
        if (bytes_ > kMostRecordingBytes) {
            ++number_;
            return failure({"the file goes on past ", std::to_string(kMostRecordingBytes),
                            " bytes, more than any recording holds"});
        }
        if (line_.size() == kLongestLine) {
            ++number_;
            if (number_ == 1) {
                return failure({not_a_recording()});
            }
            return failure({"a line longer than ", std::to_string(kLongestLine), " bytes"});
        }
        line_ += static_cast<char>(c);
    }
    if (stopped_) {
        return Failure{printable(name_) + ": the reading was stopped"};
    }
    if (read_error_ != 0) {
        return Failure{printable(name_) + ": cannot be read: " + std::strerror(read_error_)};
    }
    if (!line_.empty()) {
        ++number_;
        // The header is written in one go: a first or second line without
        // its end is read as it is.
        if (number_ <= 2) {
            strip_line_end_marks();
            return std::optional<std::string>(line_);
        }
        cut_line_ = number_;
    }
    return std::optional<std::string>();
}

// Reads the header, the program line and the seed, and must run before next(). It stops once the
// seed is taken, or at an outcome or end line that comes without one.
MaybeFailure RecordingReader::start() {
    while (part_ != Part::kEvents && part_ != Part::kAfterEnd) {
        Result<std::optional<std::string>> line = read_line();
        if (!line.ok()) {
            return line.failure();
        }
        if (!line.value()) {
            if (MaybeFailure problem = finish()) {
                return problem;
            }
            // The header is complete but nothing follows it; next() then reports the end without
            // reading again.
            over_ = true;
            return std::nullopt;
        }
        Result<std::optional<RecordingEntry>> entry = take(*line.value());
        if (!entry.ok()) {
            return entry.failure();
        }
        if (entry.value()) {
            // This outcome or end line has already been consumed, so it is kept for the first call
            // of next().
            pending_ = entry.value();
            return std::nullopt;
        }
    }
    return std::nullopt;
}

Result<RecordingEntry> RecordingReader::next() {
    if (pending_) {
        RecordingEntry entry = *pending_;
        pending_.reset();
        return entry;
    }
    while (!over_) {
        Result<std::optional<std::string>> line = read_line();
        if (!line.ok()) {
            return line.failure();
        }
        if (!line.value()) {
            // Set before finish() so that a further call returns the closing entry and does not
            // read past the end.
            over_ = true;
            if (MaybeFailure problem = finish()) {
                return *problem;
            }
            break;
        }
        Result<std::optional<RecordingEntry>> entry = take(*line.value());
        if (!entry.ok()) {
            return entry.failure();
        }
        if (entry.value()) {
            return *entry.value();
        }
    }
    // Every call after the end gets this default entry, the one check_recording recognises as
    // kFileEnd.
    return RecordingEntry{};
}

Result<std::optional<RecordingEntry>> RecordingReader::take(std::string_view line) {
    const std::vector<std::string_view> w = words(line);
    if (part_ == Part::kHeader) {
        int version = 0;
        if (w[0] != kFormatName || w.size() != 2 || !parse_number(w[1], version) || version < 1) {
            return failure({not_a_recording()});
        }
        if (version > kRecordingFormatVersion) {
            return failure({"format version ", std::to_string(version),
                            " is newer than this program reads (",
                            std::to_string(kRecordingFormatVersion), ")"});
        }
        part_ = Part::kProgram;
        return std::optional<RecordingEntry>();
    }
    if (line.empty()) {
        return failure({"an empty line"});
    }
    for (char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return failure({"a control character in the line"});
        }
    }
    switch (part_) {
        case Part::kProgram:
            if (w[0] != "program" || w.size() != 2 || w[1].empty()) {
                return failure({"the second line must be 'program VERSION'"});
            }
            program_version_ = std::string(w[1]);
            part_ = Part::kSeed;
            return std::optional<RecordingEntry>();
        case Part::kAfterEnd:
            return failure({"a line after the end line"});
        case Part::kHeader:
        case Part::kSeed:
        case Part::kEvents:
        case Part::kOutcome:
            break;
    }
    if (w[0] == "outcome") {
        if (w.size() < 2) {
            return failure({"'outcome' needs its text"});
        }
        if (++outcome_lines_ > kMostOutcomeLines) {
            return failure({"more than ", std::to_string(kMostOutcomeLines), " outcome lines"});
        }
        part_ = Part::kOutcome;
        RecordingEntry entry;
        entry.kind = RecordingEntry::Kind::kOutcome;
        entry.outcome = std::string(line.substr(w[0].size() + 1));
        return std::optional<RecordingEntry>(std::move(entry));
    }
    if (w[0] == "end") {
        return take_end(w);
    }
    if (part_ == Part::kOutcome) {
        return failure({in_quotes(w[0]), " after the outcome"});
    }
    if (w[0] == "seed") {
        return take_seed(w);
    }
    if (w[0] == "key" || w[0] == "wait") {
        return take_event(w);
    }
    return failure({"unknown entry ", in_quotes(w[0])});
}

Result<std::optional<RecordingEntry>> RecordingReader::take_seed(
    const std::vector<std::string_view>& w) {
    if (part_ != Part::kSeed) {
        return failure({"a second seed"});
    }
    double seconds = 0;
    if (w.size() != 2 || !parse_number(w[1], seconds)) {
        return failure({"'seed' needs one number"});
    }
    if (!(seconds >= 0 && seconds <= kSecondsInADay)) {
        return failure({"seed ", w[1], " is not a time of day in seconds"});
    }
    seed_ = seconds;
    part_ = Part::kEvents;
    return std::optional<RecordingEntry>();
}

MaybeFailure RecordingReader::position(std::string_view what, std::string_view step,
                                       std::string_view line, ScriptPosition& at) {
    if (!parse_number(step, at.step)) {
        return failure({"bad step ", in_quotes(step), " in ", in_quotes(what)});
    }
    if (!parse_number(line, at.line)) {
        return failure({"bad statement number ", in_quotes(line), " in ", in_quotes(what)});
    }
    if (at.step > kLastRecordedStep) {
        return failure(
            {"step ", step, " is beyond any game's (", std::to_string(kLastRecordedStep), ")"});
    }
    if (has_events_ && at.step < last_.step) {
        return failure({"step ", step, " comes before the step of an entry above (",
                        std::to_string(last_.step), ")"});
    }
    return std::nullopt;
}

namespace {

bool parse_byte(std::string_view text, uint8_t& value) {
    // Parsed into a wider type first, so 256 is read and then refused by the range test. The value
    // is left alone on failure.
    unsigned number = 0;
    if (!parse_number(text, number) || number > 255) {
        return false;
    }
    value = static_cast<uint8_t>(number);
    return true;
}

}  // namespace

Result<std::optional<RecordingEntry>> RecordingReader::take_event(
    const std::vector<std::string_view>& w) {
    if (part_ != Part::kEvents) {
        return failure({in_quotes(w[0]), " before the seed"});
    }
    RecordingEntry entry;
    entry.kind = RecordingEntry::Kind::kEvent;
    RecordedEvent& event = entry.event;
    if (w[0] == "key") {
        if (w.size() != 6) {
            return failure(
                {"'key' needs five numbers: step, statement, character, scan, milliseconds"});
        }
        event.kind = RecordedEvent::Kind::kKey;
        if (MaybeFailure problem = position(w[0], w[1], w[2], event.at)) {
            return *problem;
        }
        if (!parse_byte(w[3], event.key.character)) {
            return failure({"bad character ", in_quotes(w[3]), " in 'key': a byte, 0-255"});
        }
        if (!parse_byte(w[4], event.key.scan)) {
            return failure({"bad scan ", in_quotes(w[4]), " in 'key': a byte, 0-255"});
        }
    } else {
        if (w.size() != 5) {
            return failure(
                {"'wait' needs four numbers: step, statement, timed (0 or 1), milliseconds"});
        }
        event.kind = RecordedEvent::Kind::kWait;
        if (MaybeFailure problem = position(w[0], w[1], w[2], event.at)) {
            return *problem;
        }
        if (w[3] != "0" && w[3] != "1") {
            return failure({"bad timed ", in_quotes(w[3]), " in 'wait': 0 or 1"});
        }
        event.timed = w[3] == "1";
    }
    if (!parse_number(w.back(), event.ms)) {
        return failure({"bad milliseconds ", in_quotes(w.back()), " in ", in_quotes(w[0])});
    }
    if (event.ms > kLongestRecordedPause) {
        return failure({"milliseconds ", w.back(), " in ", in_quotes(w[0]),
                        " are longer than any recorded pause (",
                        std::to_string(kLongestRecordedPause), ")"});
    }
    keys_at_last_step_ = has_events_ && event.at.step == last_.step ? keys_at_last_step_ + 1 : 1;
    if (keys_at_last_step_ > kMostKeysAtOneStep) {
        return failure({"more than ", std::to_string(kMostKeysAtOneStep), " entries at step ",
                        std::to_string(event.at.step)});
    }
    if (++entries_ > kMostEntries) {
        return failure({"more than ", std::to_string(kMostEntries), " entries"});
    }
    has_events_ = true;
    last_ = event.at;
    return std::optional<RecordingEntry>(entry);
}

Result<std::optional<RecordingEntry>> RecordingReader::take_end(
    const std::vector<std::string_view>& w) {
    if (w.size() != 4 || (w[3] != "game-over" && w[3] != "stopped")) {
        return failure({"'end' needs a step, a statement and 'game-over' or 'stopped'"});
    }
    RecordingEntry entry;
    entry.kind = RecordingEntry::Kind::kEnd;
    RecordedEnd& end = entry.end;
    if (MaybeFailure problem = position(w[0], w[1], w[2], end.at)) {
        return *problem;
    }
    end.game_over = w[3] == "game-over";
    if (end.game_over && part_ != Part::kOutcome) {
        return failure({"'end game-over' without the outcome before it"});
    }
    if (!end.game_over && part_ == Part::kOutcome) {
        return failure({"'end stopped' after the outcome"});
    }
    part_ = Part::kAfterEnd;
    return std::optional<RecordingEntry>(entry);
}

MaybeFailure RecordingReader::finish() {
    switch (part_) {
        case Part::kHeader:
            number_ = 1;
            return failure({"empty, not a boxing recording"});
        case Part::kProgram:
            number_ = 2;
            return failure({"the program line is missing"});
        case Part::kSeed:
        case Part::kEvents:
        case Part::kOutcome:
        case Part::kAfterEnd:
            // A file cut short after its outcome ends there like any other.
            return std::nullopt;
    }
    return std::nullopt;
}

// Reads the recording through to its end and returns the first problem, or nothing. This uses the
// reader up: a replay needs one opened afresh.
MaybeFailure check_recording(RecordingReader& reader) {
    if (MaybeFailure problem = reader.start()) {
        return problem;
    }
    for (;;) {
        Result<RecordingEntry> entry = reader.next();
        if (!entry.ok()) {
            return entry.failure();
        }
        if (entry.value().kind == RecordingEntry::Kind::kFileEnd) {
            return std::nullopt;
        }
    }
}

uint32_t StepTimer::elapsed(uint64_t step, uint32_t now) {
    // The first call at a new step starts the clock and gives 0; later calls at that step measure
    // from there.
    if (step_ != step) {
        step_ = step;
        since_ = now;
    }
    // Unsigned subtraction stays right when the tick counter wraps: from 4294967290 to 4 gives 10.
    return now - since_;
}
