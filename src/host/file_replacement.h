#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "host/failure.h"
#include "host/file_descriptor.h"

// A new version of a file, written beside it and put in its place by one
// rename, so that whoever reads the file (after a crash or a full disk too)
// finds the old version whole or the new one whole, never a part of either.
// The settings, the recordings and the screenshots are all written so.
//
// The new version is written into the temporary file TARGET + suffix, held
// locked (flock) from its creation until it has been renamed: a second
// program replacing the same file meets the lock, never the other's half
// file. The file named is followed through its symbolic links, so that the
// link's target is replaced and the link stays; it must be a regular file or
// absent, and a file that another program holds locked (a recording still
// being written into it) is not replaced. The new version takes the old
// one's mode. No open here waits: a named pipe or a device where a file
// belongs is refused at once.
class FileReplacement {
  public:
    // What becomes of a temporary file that nobody holds locked: a program
    // that was killed while it wrote one left it.
    enum class Leftover {
        kReuse,   // emptied and used: it held nothing worth keeping
        kRefuse,  // kept, and the replacement refused: it holds that program's work
    };
    struct Rules {
        std::string_view suffix;  // of the temporary file: ".saving", ".part"
        Leftover leftover = Leftover::kReuse;
        // How long another program's lock on the temporary file is waited
        // for (a save holds it for milliseconds); 0 refuses at once.
        int lock_wait_ms = 0;
        // What a failure says when another program holds the file.
        std::string_view busy = "another program is writing it";
        // What a failure says after a refused leftover's name.
        std::string_view leftover_refused = "is left by a program that did not end";
    };

    // The temporary file for a new version of path: created, or taken over
    // as the rules say, locked and empty. Failures name the file and say
    // what is wrong.
    static Result<FileReplacement> begin(const std::string& path, const Rules& rules);

    FileReplacement(FileReplacement&&) = default;
    FileReplacement& operator=(FileReplacement&&) = default;
    // A replacement neither put in place nor discarded leaves its temporary
    // file, as a crash would.
    ~FileReplacement() = default;

    // The file that put_in_place replaces: path with its links followed.
    const std::string& target() const { return target_; }
    const std::string& temporary() const { return temporary_; }
    int descriptor() const { return file_.get(); }

    // Appends all of bytes to the new version.
    MaybeFailure write(std::string_view bytes);
    // Flushes the new version to the disk, renames it over the target and
    // flushes the folder, so that the rename survives a crash too; the lock
    // goes after the rename. After a failure the temporary file stays.
    MaybeFailure put_in_place();
    // The same under another name in the target's folder, only when no file
    // has that name: true when it was put there, false when the name is
    // taken (the temporary file stays for another name).
    Result<bool> put_in_place_as_new(const std::string& name);
    // Removes the temporary file; the target stays as it was.
    void discard();

  private:
    FileReplacement(std::string target, std::string temporary, FileDescriptor file,
                    std::string busy);
    // Flushed to the disk; a failure names the temporary file.
    MaybeFailure flush();
    void done();

    std::string target_;
    std::string temporary_;
    FileDescriptor file_;
    std::string busy_;
};
