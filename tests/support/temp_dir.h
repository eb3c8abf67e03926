#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// A fresh directory under the system temp folder, removed with everything in it when
// the object goes. With enter = true the working directory moves into it for the
// object's lifetime, so that the game's relative paths ("data/...", "save/") land there.
class TempDir {
public:
    explicit TempDir(bool enter = false);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // Writes bytes to a file below the directory, creating parent folders.
    void write(const std::string& relative, const std::vector<unsigned char>& bytes) const;
    void write(const std::string& relative, const std::string& text) const;

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
    bool entered_ = false;
};

std::vector<unsigned char> readFile(const std::filesystem::path& path);

}  // namespace testsupport
