// Fuzzes the recording reader with any bytes as a recording file. The reader
// must end with an entry stream or one failure naming the file and a line,
// and whatever it accepts must keep to a recording's bounds: steps that
// never go back nor past the last step, hesitations of at most an hour,
// few entries at one step, an end only as the last entry.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "session/recording.h"

namespace {

void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The bytes as a file in memory, read from its start.
    FileDescriptor file(memfd_create("fuzz.rec", MFD_CLOEXEC));
    for (size_t written = 0; written < size;) {
        const ssize_t count = ::write(file.get(), data + written, size - written);
        require(count > 0, "the bytes are written");
        written += static_cast<size_t>(count);
    }
    ::lseek(file.get(), 0, SEEK_SET);
    RecordingReader reader(std::move(file), "fuzz.rec");
    if (MaybeFailure problem = reader.start()) {
        require(problem->message.starts_with("fuzz.rec:"), "a failure names the file and line");
        return 0;
    }
    uint64_t last_step = 0;
    size_t at_step = 0;
    bool ended = false;
    for (;;) {
        Result<RecordingEntry> entry = reader.next();
        if (!entry.ok()) {
            require(entry.failure().message.starts_with("fuzz.rec:"),
                    "a failure names the file and line");
            return 0;
        }
        const RecordingEntry& e = entry.value();
        if (e.kind == RecordingEntry::Kind::kFileEnd) {
            return 0;
        }
        require(!ended, "nothing comes after the end");
        if (e.kind == RecordingEntry::Kind::kEvent) {
            require(e.event.at.step >= last_step, "steps never go back");
            require(e.event.at.step <= kLastRecordedStep, "no step beyond the last");
            require(e.event.ms <= kLongestRecordedPause, "no hesitation beyond an hour");
            at_step = e.event.at.step == last_step ? at_step + 1 : 1;
            require(at_step <= kMostKeysAtOneStep, "few entries at one step");
            last_step = e.event.at.step;
        } else if (e.kind == RecordingEntry::Kind::kEnd) {
            require(e.end.at.step <= kLastRecordedStep, "no end beyond the last step");
            ended = true;
        }
    }
}
