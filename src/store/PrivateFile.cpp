#include "store/PrivateFile.h"

#include "store/StorePaths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace lumarick::store {

namespace {

// The path of an open folder as the kernel knows it, symlinks above it resolved.
std::string pathOf(int folder, const std::string& given)
{
    char link[PATH_MAX + 1] = {};
    const std::string proc = "/proc/self/fd/" + std::to_string(folder);
    const ssize_t length = ::readlink(proc.c_str(), link, PATH_MAX);
    if (length > 0 && link[0] == '/')
        return std::string(link, static_cast<std::size_t>(length));
    char* resolved = ::realpath(given.c_str(), nullptr);
    std::string path = resolved ? resolved : given;
    std::free(resolved);
    return path;
}

// Creates the folder (0700) when missing and opens it, when it is ours below folders that no other
// user may rename; it is made private first: once it is ours alone, nobody else can put anything
// into it.
OpenFailure openOwnFolder(const std::string& folder, FileDescriptor& dir)
{
    if (!makeFolders(folder, 0700))
        return failureOfErrno(errno);
    dir.reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!dir.valid()) {
        const int error = errno;
        // A symlink to a folder fails as no folder (ENOTDIR), not as a symlink.
        const bool link = errno == ELOOP || (::lstat(folder.c_str(), &st) == 0 && S_ISLNK(st.st_mode));
        return link ? OpenFailure::Refused : failureOfErrno(error);
    }
    if (::fstat(dir.get(), &st) != 0)
        return failureOfErrno(errno);
    if (st.st_uid != ::geteuid() || !foldersAboveAreSafe(dir.get()))
        return OpenFailure::Refused;
    keepPrivate(dir.get(), st, 0700);
    return OpenFailure::None;
}

} // namespace

OpenFailure failureOfErrno(int error)
{
    return error == EPERM ? OpenFailure::Refused : OpenFailure::Unreadable;
}

bool isOwnRegularFile(const struct stat& st)
{
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

void keepPrivate(int fd, const struct stat& st, mode_t rights)
{
    if ((st.st_mode & 077) != 0)
        ::fchmod(fd, st.st_mode & rights);
}

bool isMissingOrPrivate(int folder, const std::string& name)
{
    FileDescriptor fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid())
        return errno == ENOENT;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !isOwnRegularFile(st))
        return false;
    keepPrivate(fd.get(), st, 0600);
    return true;
}

OpenFailure openPrivateFile(const std::string& file, ContentCheck accept, PrivateFile& checked)
{
    const std::size_t slash = file.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : file.substr(0, slash);
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    if (name.empty())
        return OpenFailure::Unreadable;
    FileDescriptor& dir = checked.folder;
    if (const OpenFailure failure = openOwnFolder(folder, dir); failure != OpenFailure::None)
        return failure;

    bool created = true;
    int raw = ::openat(dir.get(), name.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (raw < 0 && errno == EEXIST) {
        created = false;
        raw = ::openat(dir.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    }
    FileDescriptor fd(raw);
    if (!fd.valid())
        return errno == ELOOP ? OpenFailure::Refused : failureOfErrno(errno);
    struct stat& opened = checked.opened;
    if (::fstat(fd.get(), &opened) != 0)
        return failureOfErrno(errno);
    if (created) {
        // The umask may have taken bits away; the mode asked for is the one wanted.
        ::fchmod(fd.get(), 0600);
    } else {
        if (!S_ISREG(opened.st_mode))
            return OpenFailure::NotADatabase;
        if (opened.st_uid != ::geteuid())
            return OpenFailure::Refused;
        if (const OpenFailure failure = accept(fd.get(), opened); failure != OpenFailure::None)
            return failure;
        keepPrivate(fd.get(), opened, 0600);
    }
    checked.folderPath = pathOf(dir.get(), folder);
    checked.path = (checked.folderPath == "/" ? std::string() : checked.folderPath) + '/' + name;
    return OpenFailure::None;
}

FileDescriptor openPrivateFolder(const std::string& folder)
{
    if (folder.empty() || folder.front() != '/')
        return FileDescriptor();
    FileDescriptor fd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    if (fd.valid() && ::fstat(fd.get(), &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0 &&
        foldersAboveAreSafe(fd.get()))
        return fd;
    return FileDescriptor();
}

} // namespace lumarick::store
