#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

// A new empty folder under the system's temporary folder, removed with all
// it holds when the test ends.
class TemporaryFolder {
  public:
    TemporaryFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "boxing-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return path_; }
    // path/name
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};
