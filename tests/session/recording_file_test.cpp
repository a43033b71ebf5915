// The recording's file: written beside its name, renamed into place at the
// end, one whole entry at a time, and never shared by two games.
#include "session/recording_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "session/recording.h"
#include "support/temporary_folder.h"
#include "support/text_file.h"

namespace {

const std::string kKey = "key 9 9 48 11 0\n";

std::unique_ptr<RecordingFile> created(const std::string& path) {
    Result<std::unique_ptr<RecordingFile>> file = RecordingFile::create(path, "1.0.0");
    if (!file.ok()) {
        ADD_FAILURE() << file.failure().message;
        return nullptr;
    }
    return std::move(file.value());
}

TEST(RecordingFile, TheOldFileStaysWholeUntilTheNewRecordingIsComplete) {
    TemporaryFolder folder;
    const std::string path = folder.file("best.rec");
    write_text(path, "the old recording\n");
    std::unique_ptr<RecordingFile> file = created(path);
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->write(kKey));
    file->game_begun();
    EXPECT_EQ(read_text(path), "the old recording\n");
    // What a crash would leave: the temporary file, complete to its last entry.
    EXPECT_EQ(read_text(path + ".part"), header_lines("1.0.0") + kKey);
    EXPECT_FALSE(file->finish());
    EXPECT_EQ(read_text(path), header_lines("1.0.0") + kKey);
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

// No window, no game: the old recording is not traded for a header.
TEST(RecordingFile, AGameThatNeverStartedLeavesTheOldFile) {
    TemporaryFolder folder;
    const std::string path = folder.file("best.rec");
    write_text(path, "the old recording\n");
    std::unique_ptr<RecordingFile> file = created(path);
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->finish());
    EXPECT_EQ(read_text(path), "the old recording\n");
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

// A session that ends before the game's first answer is no game: an earlier
// recording stays, and the line says so; with none, the session is kept.
TEST(RecordingFile, ASessionEndedBeforeTheFirstAnswerLeavesTheOldFile) {
    const std::string seed = "seed 40879.01171875\n";
    const std::string stopped = "end 9 9 stopped\n";
    for (const bool old_file : {true, false}) {
        SCOPED_TRACE(old_file ? "an earlier recording" : "no file yet");
        TemporaryFolder folder;
        const std::string path = folder.file("best.rec");
        if (old_file) {
            write_text(path, "the old recording\n");
        }
        std::unique_ptr<RecordingFile> file = created(path);
        ASSERT_TRUE(file);
        EXPECT_TRUE(file->write(seed + stopped));
        const MaybeFailure said = file->finish();
        EXPECT_FALSE(std::filesystem::exists(path + ".part"));
        if (old_file) {
            ASSERT_TRUE(said);
            EXPECT_EQ(said->message,
                      path +
                          " is left as it was: the game ended before its first answer, so "
                          "this session is not recorded over it");
            EXPECT_EQ(read_text(path), "the old recording\n");
        } else {
            EXPECT_FALSE(said);
            EXPECT_EQ(read_text(path), header_lines("1.0.0") + seed + stopped);
        }
    }
}

// What FILE or FILE.part is must be a regular file: anything else is refused
// at the start, at once, and left as it is.
TEST(RecordingFile, WhatIsNoRegularFileIsRefusedAtTheStart) {
    struct Case {
        std::string what;
        std::function<void(const std::string& path)> make;
        std::string message;  // after the folder's path
    };
    const std::vector<Case> cases = {
        {"a folder", [](const std::string& path) { mkdir(path.c_str(), 0700); },
         "/best.rec is a folder, not a regular file"},
        {"a named pipe", [](const std::string& path) { mkfifo(path.c_str(), 0600); },
         "/best.rec is a named pipe, not a regular file"},
        {"a named pipe as the temporary file",
         [](const std::string& path) { mkfifo((path + ".part").c_str(), 0600); },
         "/best.rec.part is a named pipe, not a regular file"},
        {"a folder as the temporary file",
         [](const std::string& path) { mkdir((path + ".part").c_str(), 0700); },
         "/best.rec.part is a folder, not a regular file"},
        {"a link to a device", [](const std::string& path) { symlink("/dev/null", path.c_str()); },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        const std::string path = folder.file("best.rec");
        c.make(path);
        const Result<std::unique_ptr<RecordingFile>> file = RecordingFile::create(path, "1.0.0");
        ASSERT_FALSE(file.ok());
        EXPECT_EQ(file.failure().message, c.message.empty()
                                              ? "/dev/null is a device, not a regular file"
                                              : folder.path() + c.message);
    }
}

// A game recording into another's NAME.part would rename over that game's
// recording at its end: refused at its start, and at its end too.
TEST(RecordingFile, AnotherGamesTemporaryFileIsNoFileToRecordInto) {
    TemporaryFolder folder;
    const std::string path = folder.file("col.rec");
    std::unique_ptr<RecordingFile> first = created(path);
    ASSERT_TRUE(first);
    const Result<std::unique_ptr<RecordingFile>> into_part =
        RecordingFile::create(path + ".part", "1.0.0");
    ASSERT_FALSE(into_part.ok());
    EXPECT_EQ(into_part.failure().message, path + ".part: another game is recording into it");

    // The other order: the game recording into col.rec.part began first.
    first.reset();
    std::filesystem::remove(path + ".part");
    std::unique_ptr<RecordingFile> second = created(path + ".part");
    ASSERT_TRUE(second);
    std::unique_ptr<RecordingFile> third = created(path);
    ASSERT_TRUE(third);
    EXPECT_TRUE(third->write(kKey));
    second->write(kKey);
    second->game_begun();
    const MaybeFailure said = second->finish();
    ASSERT_TRUE(said);
    EXPECT_EQ(said->message, path +
                                 ".part: another game is recording into it; the recording is "
                                 "left in " +
                                 path + ".part.part");
    EXPECT_EQ(read_text(path + ".part"), header_lines("1.0.0") + kKey);
}

TEST(RecordingFile, ALinkIsFollowedAndStaysALink) {
    TemporaryFolder folder;
    std::filesystem::create_directory(folder.file("kept"));
    const std::string target = folder.file("kept/best.rec");
    write_text(target, "old\n");
    ASSERT_EQ(symlink("kept/best.rec", folder.file("best.rec").c_str()), 0);
    std::unique_ptr<RecordingFile> file = created(folder.file("best.rec"));
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->write(kKey));
    file->game_begun();
    EXPECT_EQ(read_text(target), "old\n");
    EXPECT_FALSE(file->finish());
    EXPECT_TRUE(std::filesystem::is_symlink(folder.file("best.rec")));
    EXPECT_EQ(read_text(target), header_lines("1.0.0") + kKey);
}

TEST(RecordingFile, ASecondGameOrALeftOverRecordingIsRefused) {
    TemporaryFolder folder;
    const std::string path = folder.file("best.rec");
    std::unique_ptr<RecordingFile> first = created(path);
    ASSERT_TRUE(first);
    first->write(kKey);
    Result<std::unique_ptr<RecordingFile>> second = RecordingFile::create(path, "1.0.0");
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.failure().message, path + ": another game is recording into it");
    EXPECT_EQ(read_text(path + ".part"), header_lines("1.0.0") + kKey);

    // A game that crashed left its temporary file: it is kept, not emptied.
    first.reset();
    Result<std::unique_ptr<RecordingFile>> after_crash = RecordingFile::create(path, "1.0.0");
    ASSERT_FALSE(after_crash.ok());
    EXPECT_EQ(after_crash.failure().message,
              path +
                  ".part is left from a recording whose game did not end: replay it, rename "
                  "or remove it, then record again");
    EXPECT_EQ(read_text(path + ".part"), header_lines("1.0.0") + kKey);
}

// A write that the disk takes only in part (here a file size limit, as a
// full disk would) is taken back: the file ends with the entry before.
TEST(RecordingFile, AWriteCutShortIsTakenBack) {
    TemporaryFolder folder;
    const std::string path = folder.file("best.rec");
    const pid_t child = fork();
    if (child == 0) {
        rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        signal(SIGXFSZ, SIG_IGN);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        RecordingFile file(fd, path);
        const std::string header = header_lines("1.0.0");
        rlimit small{header.size() + 20, header.size() + 20};
        setrlimit(RLIMIT_FSIZE, &small);
        const bool all = file.write(header) && file.write(kKey);
        const bool cut = file.write(kKey);
        _exit(all && !cut && !file.write(kKey) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_text(path), header_lines("1.0.0") + kKey);
}

}  // namespace
