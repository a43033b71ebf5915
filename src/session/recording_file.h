#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/failure.h"
#include "host/file_descriptor.h"
#include "host/file_replacement.h"

// The file a session is recorded into. The game is written into a new file
// beside the one named, NAME.part, which the game holds locked while it
// runs; when the game ends it is renamed over NAME (FileReplacement). So a
// file of that name stays whole until a new recording is complete, a crash
// leaves NAME.part complete to its last entry, and a second game recording
// to the same name at the same time is refused, as is a game recording into
// another's NAME.part. NAME must be a regular file or absent; one that is a
// symbolic link is replaced at the link's target.
//
// An earlier recording of that name is replaced only by a recording of a
// game: one that got as far as the answer to its first question (the
// difficulty). A session that ends before leaves the earlier file as it was.
class RecordingFile {
  public:
    // Creates NAME.part and writes the header into it.
    static Result<std::unique_ptr<RecordingFile>> create(const std::string& path,
                                                         std::string_view program_version);
    // Writes into an open descriptor that the object then owns, with no
    // rename at the end (tests).
    RecordingFile(int fd, std::string name);
    ~RecordingFile();
    RecordingFile(const RecordingFile&) = delete;
    RecordingFile& operator=(const RecordingFile&) = delete;

    // Appends lines in one write, so that the file always ends with a whole
    // entry: a write that could only be made in part is taken back. false
    // once a write has failed; the first failure is told on standard error,
    // and the game goes on unrecorded.
    bool write(const std::string& lines);
    // The game has answered its first question: from now on the recording
    // is worth more than an earlier one.
    void game_begun() { game_begun_ = true; }
    // Puts the recording in place of NAME: flushed to the disk, renamed over
    // it. The temporary file stays when that fails. It goes, and NAME stays
    // as it was, when nothing was recorded after the header (the game never
    // started), and when NAME was there and the game never began (a failure
    // that says so).
    MaybeFailure finish();

    // The name of the temporary file beside path.
    static std::string temporary_name(const std::string& path);

  private:
    RecordingFile(FileReplacement replacement, std::string path);
    int fd() const;

    std::optional<FileReplacement> replacement_;
    FileDescriptor own_;  // tests' descriptor
    std::string path_;    // as named, for messages
    std::string name_;    // of the file written, for messages
    long long size_ = 0;
    bool failed_ = false;
    bool recorded_ = false;  // an entry after the header
    bool game_begun_ = false;
};
