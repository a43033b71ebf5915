// A file replaced by a new version written beside it: the temporary file's
// lock and what is left in its place, and a picture's name never taken from
// another file.
#include "host/file_replacement.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "support/failure_text.h"
#include "support/temporary_folder.h"
#include "support/text_file.h"

namespace {

const FileReplacement::Rules kWaiting{".saving", FileReplacement::Leftover::kReuse, 2000,
                                      "another program is saving it"};

// Another program's save: the temporary file, with its lock held.
struct OtherSave {
    explicit OtherSave(const std::string& temporary)
        : file(::open(temporary.c_str(), O_RDWR | O_CREAT, 0600)) {
        ::flock(file.get(), LOCK_EX);
    }
    FileDescriptor file;
};

TEST(FileReplacement, AnotherSaveIsWaitedForOnlySoLong) {
    TemporaryFolder folder;
    const std::string path = folder.file("boxing.conf");
    write_text(path, "old\n");
    OtherSave other(path + ".saving");
    FileReplacement::Rules impatient = kWaiting;
    impatient.lock_wait_ms = 50;
    EXPECT_EQ(message_of(FileReplacement::begin(path, impatient)),
              path + ": another program is saving it");
    EXPECT_EQ(read_text(path), "old\n");
}

// The other save puts its version in place while this one waits for the
// lock: this one's version is then written into a new temporary file, never
// into the file the other just put there.
TEST(FileReplacement, AVersionPutInPlaceMeanwhileIsNotWrittenInto) {
    TemporaryFolder folder;
    const std::string path = folder.file("boxing.conf");
    const std::string temporary = path + ".saving";
    write_text(path, "old\n");
    auto other = std::make_unique<OtherSave>(temporary);
    ::write(other->file.get(), "theirs\n", 7);
    std::thread finishing([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::filesystem::rename(temporary, path);
        other.reset();
    });
    Result<FileReplacement> mine = FileReplacement::begin(path, kWaiting);
    finishing.join();
    ASSERT_TRUE(mine.ok()) << mine.failure().message;
    EXPECT_EQ(read_text(path), "theirs\n");
    EXPECT_FALSE(mine.value().write("mine\n"));
    EXPECT_EQ(read_text(path), "theirs\n");
    EXPECT_FALSE(mine.value().put_in_place());
    EXPECT_EQ(read_text(path), "mine\n");
    EXPECT_FALSE(std::filesystem::exists(temporary));
}

TEST(FileReplacement, ALeftoverIsReusedOrRefusedAsTheRulesSay) {
    TemporaryFolder folder;
    const std::string path = folder.file("best.rec");
    write_text(path + ".part", "a killed game's recording\n");
    FileReplacement::Rules keep{".part", FileReplacement::Leftover::kRefuse, 0, "busy",
                                "is left over"};
    EXPECT_EQ(message_of(FileReplacement::begin(path, keep)), path + ".part is left over");
    EXPECT_EQ(read_text(path + ".part"), "a killed game's recording\n");

    FileReplacement::Rules reuse = keep;
    reuse.leftover = FileReplacement::Leftover::kReuse;
    Result<FileReplacement> replacing = FileReplacement::begin(path, reuse);
    ASSERT_TRUE(replacing.ok()) << replacing.failure().message;
    EXPECT_EQ(read_text(path + ".part"), "");
    replacing.value().discard();
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(FileReplacement, ANewNameIsNeverTakenFromAnotherFile) {
    TemporaryFolder folder;
    const std::string first = folder.file("shot.png");
    write_text(first, "an earlier picture");
    Result<FileReplacement> picture = FileReplacement::begin(first, kWaiting);
    ASSERT_TRUE(picture.ok()) << picture.failure().message;
    EXPECT_FALSE(picture.value().write("a picture"));
    const Result<bool> taken = picture.value().put_in_place_as_new(first);
    ASSERT_TRUE(taken.ok());
    EXPECT_FALSE(taken.value());
    const Result<bool> placed = picture.value().put_in_place_as_new(folder.file("shot-2.png"));
    ASSERT_TRUE(placed.ok());
    EXPECT_TRUE(placed.value());
    EXPECT_EQ(read_text(first), "an earlier picture");
    EXPECT_EQ(read_text(folder.file("shot-2.png")), "a picture");
    EXPECT_FALSE(std::filesystem::exists(first + ".saving"));
}

}  // namespace
