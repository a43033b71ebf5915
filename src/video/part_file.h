#pragma once

#include <memory>
#include <string>

#include "host/failure.h"

// A file made in one go under another name, NAME.part beside NAME, and put
// in NAME's place only once it is whole: a stopped or failed run leaves no
// half file under the name, and a file already there stays as it was until
// then. NAME.part is held locked while it is written, so that a second run
// writing the same NAME at the same time is refused; one left by a run that
// was killed is written over. A NAME that is a symbolic link is replaced at
// the link's target.
class PartFile {
  public:
    static Result<std::unique_ptr<PartFile>> create(const std::string& path);
    // Removes the part file unless it was put in place.
    ~PartFile();
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    // Where to write (by its name: the writer opens it itself).
    const std::string& part_path() const { return part_; }
    // Flushed to the disk and renamed over NAME.
    MaybeFailure commit();

  private:
    PartFile(int fd, std::string path, std::string target, std::string part);

    int fd_;
    std::string path_;
    std::string target_;
    std::string part_;
    bool committed_ = false;
};
