#pragma once

#include <filesystem>
#include <string>

namespace lumarick::e2e {

// A fresh directory below $TMPDIR (or /tmp), mode 0700, removed with everything in it at the end
// unless LUMARICK_E2E_KEEP is set in the environment.
class TempDir {
public:
    explicit TempDir(const std::string& prefix);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    bool valid() const { return !path_.empty(); }
    // Creates a subdirectory with the given mode and returns its path.
    std::filesystem::path makeDir(const std::string& name, std::filesystem::perms mode) const;

private:
    std::filesystem::path path_;
};

} // namespace lumarick::e2e
