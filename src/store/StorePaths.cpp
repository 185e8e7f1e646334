#include "store/StorePaths.h"

#include <cstdlib>

#ifndef _WIN32
#include "store/FileDescriptor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>
#endif

namespace lumarick::store {

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

bool isAbsolute(const std::string& path)
{
    return !path.empty() && path.front() == '/';
}

std::string homeFolder()
{
    std::string home = environment("HOME");
#ifndef _WIN32
    // A relative HOME would put the store wherever the program happens to be started.
    if (!isAbsolute(home)) {
        home.clear();
        if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
            home = entry->pw_dir;
    }
#endif
    return home;
}

} // namespace

std::string configHome()
{
    // Relative values are to be ignored, as the base-directory rules say.
    std::string config = environment("XDG_CONFIG_HOME");
    if (!isAbsolute(config)) {
        const std::string home = homeFolder();
        // No home at all: no store (the program runs on its defaults) rather than one in "/".
        if (!isAbsolute(home))
            return {};
        return home + "/.config";
    }
    while (config.size() > 1 && config.back() == '/')
        config.pop_back();
    return config;
}

std::string defaultStoreFile()
{
    const std::string config = configHome();
    return config.empty() ? std::string() : config + "/Quorvel/Lumarick.sqlite3";
}

std::string userAutostartFolder()
{
    const std::string config = configHome();
    return config.empty() ? std::string() : config + "/autostart";
}

std::string systemAutostartFolder()
{
    const std::string dirs = environment("XDG_CONFIG_DIRS");
    std::size_t begin = 0;
    while (begin <= dirs.size()) {
        std::size_t end = dirs.find(':', begin);
        if (end == std::string::npos)
            end = dirs.size();
        std::string dir = dirs.substr(begin, end - begin);
        if (isAbsolute(dir)) {
            while (dir.size() > 1 && dir.back() == '/')
                dir.pop_back();
            return (dir == "/" ? std::string() : dir) + "/autostart";
        }
        begin = end + 1;
    }
    return "/etc/xdg/autostart";
}

#ifndef _WIN32
bool makeFolders(const std::string& folder, mode_t mode)
{
    if (folder.empty())
        return true;
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    std::size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !makeFolders(folder.substr(0, slash), mode))
        return false;
    if (::mkdir(folder.c_str(), mode) == 0) {
        // The umask may have taken bits away; the mode asked for is the one wanted.
        ::chmod(folder.c_str(), mode);
        return true;
    }
    return errno == EEXIST && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

// The group that many systems give each account of its own (named after it, nobody else listed in
// it, the account's primary group): a folder that group may write is written by the user alone,
// and a umask of 002 makes every folder of theirs so.
bool isPrivateGroupOf(gid_t group, uid_t user)
{
    std::vector<char> userBuffer(16384), groupBuffer(65536);
    passwd account{};
    passwd* foundAccount = nullptr;
    if (::getpwuid_r(user, &account, userBuffer.data(), userBuffer.size(), &foundAccount) != 0 ||
        !foundAccount || account.pw_gid != group)
        return false;
    struct group entry {};
    struct group* foundGroup = nullptr;
    if (::getgrgid_r(group, &entry, groupBuffer.data(), groupBuffer.size(), &foundGroup) != 0 ||
        !foundGroup || std::strcmp(entry.gr_name, account.pw_name) != 0)
        return false;
    for (char** member = entry.gr_mem; member && *member; ++member)
        if (std::strcmp(*member, account.pw_name) != 0)
            return false;
    return true;
}

} // namespace

bool foldersAboveAreSafe(int folder)
{
    const uid_t me = ::geteuid();
    // O_PATH: a folder above may let us pass through without letting us read it.
    FileDescriptor current(::openat(folder, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat here {};
    if (!current.valid() || ::fstat(current.get(), &here) != 0)
        return false;
    // Far more levels than any path has; a file system that loops ends here.
    for (int level = 0; level < 4096; ++level) {
        FileDescriptor parent(::openat(current.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        current.reset();
        struct stat above {};
        if (!parent.valid() || ::fstat(parent.get(), &above) != 0)
            return false;
        // The root is its own parent.
        if (above.st_dev == here.st_dev && above.st_ino == here.st_ino)
            return true;
        const bool groupMayWrite = (above.st_mode & S_IWGRP) != 0 && !isPrivateGroupOf(above.st_gid, me);
        const bool othersMayWrite =
            (groupMayWrite || (above.st_mode & S_IWOTH) != 0) && (above.st_mode & S_ISVTX) == 0;
        if ((above.st_uid != me && above.st_uid != 0) || othersMayWrite)
            return false;
        current = std::move(parent);
        here = above;
    }
    return false;
}
#endif

} // namespace lumarick::store
