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
#include <fstream>
#include <sstream>
#include <string>

#include "session/recording.h"
#include "support/temporary_folder.h"

namespace {

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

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
    EXPECT_EQ(contents(path), "the old recording\n");
    // What a crash would leave: the temporary file, complete to its last entry.
    EXPECT_EQ(contents(path + ".part"), header_lines("1.0.0") + kKey);
    EXPECT_FALSE(file->finish());
    EXPECT_EQ(contents(path), header_lines("1.0.0") + kKey);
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
    EXPECT_EQ(contents(path), "the old recording\n");
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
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
    EXPECT_EQ(contents(target), "old\n");
    EXPECT_FALSE(file->finish());
    EXPECT_TRUE(std::filesystem::is_symlink(folder.file("best.rec")));
    EXPECT_EQ(contents(target), header_lines("1.0.0") + kKey);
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
    EXPECT_EQ(contents(path + ".part"), header_lines("1.0.0") + kKey);

    // A game that crashed left its temporary file: it is kept, not emptied.
    first.reset();
    Result<std::unique_ptr<RecordingFile>> after_crash = RecordingFile::create(path, "1.0.0");
    ASSERT_FALSE(after_crash.ok());
    EXPECT_EQ(after_crash.failure().message,
              path +
                  ".part is left from a recording whose game did not end: replay it, rename "
                  "or remove it, then record again");
    EXPECT_EQ(contents(path + ".part"), header_lines("1.0.0") + kKey);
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
    EXPECT_EQ(contents(path), header_lines("1.0.0") + kKey);
}

}  // namespace
