/*
 * Creates a uniquely named directory and deletes its tree on destruction. If creation fails, path_
 * stays empty, so check valid() before makeDir().
 */
#include "TempDir.h"

#include <cstdlib>
#include <iostream>
#include <stdlib.h>
#include <vector>

namespace lumarick::e2e {

namespace fs = std::filesystem;

TempDir::TempDir(const std::string& prefix)
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    // mkdtemp() replaces the X characters in place, so it needs a writable, NUL-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data())) {
        path_ = buffer.data();
    }
}

TempDir::~TempDir()
{
    if (path_.empty()) {
        return;
    }
    if (std::getenv("LUMARICK_E2E_KEEP")) {
        std::cerr << "kept " << path_ << "\n";
        return;
    }
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

fs::path TempDir::makeDir(const std::string& name, fs::perms mode) const
{
    const fs::path dir = path_ / name;
    std::error_code ignored;
    fs::create_directories(dir, ignored);
    // Set separately because the umask limits the mode of a newly created directory.
    fs::permissions(dir, mode, ignored);
    return dir;
}

} // namespace lumarick::e2e
