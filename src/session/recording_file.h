#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/failure.h"

// The file a session is recorded into. The game is written into a new file
// beside the one named, NAME.part, which the game holds locked while it
// runs; when the game ends it is renamed over NAME. So a file of that name
// stays whole until a new recording is complete, a crash leaves NAME.part
// complete to its last entry, and a second game recording to the same name
// at the same time is refused. A NAME that is a symbolic link is replaced
// at the link's target.
class RecordingFile {
  public:
    // Creates NAME.part and writes the header into it.
    static Result<std::unique_ptr<RecordingFile>> create(const std::string& path,
                                                         std::string_view program_version);
    // Writes into an open descriptor that the object then owns, with no
    // rename at the end (tests).
    RecordingFile(int fd, std::string name, std::string temporary = {}, std::string path = {});
    ~RecordingFile();
    RecordingFile(const RecordingFile&) = delete;
    RecordingFile& operator=(const RecordingFile&) = delete;

    // Appends lines in one write, so that the file always ends with a whole
    // entry: a write that could only be made in part is taken back. false
    // once a write has failed; the first failure is told on standard error,
    // and the game goes on unrecorded.
    bool write(const std::string& lines);
    // Puts the recording in place of NAME: flushed to the disk, renamed over
    // it. The temporary file stays when that fails; it goes, and NAME stays
    // as it was, when nothing was recorded after the header (the game never
    // started).
    MaybeFailure finish();

    // The name of the temporary file beside path.
    static std::string temporary_name(const std::string& path);

  private:
    int fd_;
    std::string name_;
    std::string temporary_;
    std::string path_;
    long long size_ = 0;
    bool failed_ = false;
    bool recorded_ = false;  // an entry after the header
};
