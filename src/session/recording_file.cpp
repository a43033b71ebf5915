// The recording's file on the disk: its temporary name, one write an entry
// and the rename at the end.
#include "session/recording_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/terminal_text.h"
#include "session/recording.h"

namespace {

constexpr std::string_view kSuffix = ".part";

const FileReplacement::Rules kRecordingReplacement{
    kSuffix, FileReplacement::Leftover::kRefuse, 0, "another game is recording into it",
    "is left from a recording whose game did not end: replay it, rename or remove it, then "
    "record again"};

}  // namespace

std::string RecordingFile::temporary_name(const std::string& path) {
    return path + std::string(kSuffix);
}

Result<std::unique_ptr<RecordingFile>> RecordingFile::create(const std::string& path,
                                                             std::string_view program_version) {
    Result<FileReplacement> begun = FileReplacement::begin(path, kRecordingReplacement);
    if (!begun.ok()) {
        return begun.failure();
    }
    std::unique_ptr<RecordingFile> file(new RecordingFile(std::move(begun.value()), path));
    const std::string header = header_lines(program_version);
    if (MaybeFailure problem = file->replacement_->write(header)) {
        file->replacement_->discard();
        return *problem;
    }
    file->size_ = static_cast<long long>(header.size());
    return file;
}

RecordingFile::RecordingFile(FileReplacement replacement, std::string path)
    : replacement_(std::move(replacement)),
      path_(std::move(path)),
      name_(printable(replacement_->temporary())) {}

RecordingFile::RecordingFile(int fd, std::string name) : own_(fd), name_(std::move(name)) {}

RecordingFile::~RecordingFile() = default;

int RecordingFile::fd() const {
    return replacement_ ? replacement_->descriptor() : own_.get();
}

bool RecordingFile::write(const std::string& lines) {
    if (failed_ || fd() < 0) {
        return false;
    }
    ssize_t written = 0;
    do {
        written = ::write(fd(), lines.data(), lines.size());
    } while (written < 0 && errno == EINTR);
    if (written == static_cast<ssize_t>(lines.size())) {
        size_ += written;
        recorded_ = true;
        return true;
    }
    const int error = written < 0 ? errno : ENOSPC;
    if (written > 0) {
        // Part of an entry is no entry: the file ends with the one before.
        if (::ftruncate(fd(), size_) != 0) {
            // Left as it is, the reader takes the cut line as the end.
        }
    }
    failed_ = true;
    std::fprintf(stderr,
                 "boxing: %s: cannot be written: %s; the rest of the game is not recorded\n",
                 name_.c_str(), std::strerror(error));
    return false;
}

MaybeFailure RecordingFile::finish() {
    if (!replacement_) {
        own_.close();
        return std::nullopt;
    }
    FileReplacement replacement = std::move(*replacement_);
    replacement_.reset();
    if (!recorded_) {
        // The game never started (no window, say): an earlier recording of
        // that name is worth more than a header.
        replacement.discard();
        return std::nullopt;
    }
    struct stat status {};
    if (!game_begun_ && ::stat(replacement.target().c_str(), &status) == 0) {
        replacement.discard();
        return Failure{printable(path_) +
                       " is left as it was: the game ended before its first answer, so this "
                       "session is not recorded over it"};
    }
    if (MaybeFailure problem = replacement.put_in_place()) {
        return Failure{problem->message + "; the recording is left in " + name_};
    }
    return std::nullopt;
}
