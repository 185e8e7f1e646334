#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace lumarick::test {

// A fresh folder under the system's temporary folder, removed with everything in it at the end of
// the test, even when the test took away its write permissions.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumarick-test-XXXXXX").string();
        // mkdtemp writes the unique name over the X characters in the buffer itself, so path_ is
        // taken from pattern after the call. On failure path_ stays empty and the destructor
        // removes nothing.
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~TempDir()
    {
        if (path_.empty())
            return;
        std::error_code error;
        restorePermissions(path_);
        std::filesystem::remove_all(path_, error);
    }
    // Two objects with the same path would both delete the folder, so copying is off.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool valid() const { return !path_.empty(); }
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& relative) const { return (path_ / relative).string(); }

private:
    static void restorePermissions(const std::filesystem::path& folder)
    {
        using std::filesystem::perms;
        std::error_code error;
        // The folder's own rights come first: without them it could not be listed, nor its entries
        // deleted.
        std::filesystem::permissions(folder, perms::owner_all, std::filesystem::perm_options::add, error);
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            if (it->is_directory(error) && !it->is_symlink(error))
                restorePermissions(it->path());
            else
                std::filesystem::permissions(it->path(), perms::owner_read | perms::owner_write,
                                             std::filesystem::perm_options::add, error);
        }
    }

    std::filesystem::path path_;
};

inline std::string readWholeFile(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeWholeFile(const std::string& file, const std::string& content)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
}

} // namespace lumarick::test
