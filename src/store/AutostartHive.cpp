#include "store/AutostartHive.h"

#include "store/DesktopEntry.h"
#include "store/FileDescriptor.h"
#include "store/SettingKeys.h"
#include "store/StorePaths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace lumarick::store {

namespace {

// The name earlier versions gave their entry in the system folder.
constexpr const char* kEarlierEntryName = "lumarick.desktop";

bool isFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

enum class ReadResult { Read, Missing, Failed };

// Far more than any desktop entry holds; a longer file is none of ours.
constexpr std::size_t kMaxDesktopFileBytes = 64 * 1024;

// Reads a desktop entry. Only a regular file counts: a symlink could lead to a private file of the
// user whose lines would be copied into a readable entry, a FIFO would hang the start and a device
// would never end. Anything but a regular file of at most kMaxDesktopFileBytes counts as missing,
// so that a write replaces it.
ReadResult readFile(const std::string& path, std::string& content)
{
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid())
        return errno == ENOENT || errno == ELOOP ? ReadResult::Missing : ReadResult::Failed;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size > static_cast<off_t>(kMaxDesktopFileBytes))
        return ReadResult::Missing;
    content.clear();
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return ReadResult::Failed;
        }
        content.append(buffer, static_cast<std::size_t>(got));
        // Grown since it was measured.
        if (content.size() > kMaxDesktopFileBytes)
            return ReadResult::Missing;
    }
    return ReadResult::Read;
}

bool writeAll(int fd, const std::string& content)
{
    std::size_t done = 0;
    while (done < content.size()) {
        ssize_t wrote = ::write(fd, content.data() + done, content.size() - done);
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

// Replaces the file in one step: a reader (the session's autostart) sees the old entry or the new
// one, never half of it.
bool replaceFile(const std::string& folder, const std::string& path, const std::string& content)
{
    std::string temp = folder + "/.lumarick-entry.XXXXXX";
    FileDescriptor fd(::mkstemp(temp.data()));
    if (!fd.valid())
        return false;
    bool ok = writeAll(fd.get(), content) && ::fchmod(fd.get(), 0644) == 0 && ::fsync(fd.get()) == 0;
    ok = fd.close() && ok;
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(temp.c_str());
    return false;
}

std::string parentFolder(const std::string& folder)
{
    std::size_t slash = folder.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : folder.substr(0, slash);
}

// Whether this user may delete file from folder: write and search rights on the folder, and in a
// folder with the sticky bit, ownership of the file or the folder.
bool mayRemove(const std::string& folder, const std::string& file)
{
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return false;
    struct stat dir {};
    struct stat entry {};
    if (::stat(folder.c_str(), &dir) != 0 || ::lstat(file.c_str(), &entry) != 0)
        return false;
    if (!(dir.st_mode & S_ISVTX))
        return true;
    const uid_t me = ::geteuid();
    return me == 0 || entry.st_uid == me || dir.st_uid == me;
}

bool isRunFlag(const std::string& path, const std::string& name)
{
    return path == kCurrentVersionKey && name == kRunFlagValue;
}

bool isRunCommand(const std::string& path, const std::string& name)
{
    return path == kRunKey && name == kRunValue;
}

} // namespace

std::string autostartEntryName()
{
    return std::string(kApplicationId) + ".desktop";
}

AutostartHive::AutostartHive(std::string folder, Folder kind) : folder_(std::move(folder)), kind_(kind)
{
    while (folder_.size() > 1 && folder_.back() == '/')
        folder_.pop_back();
}

std::string AutostartHive::entryFile() const
{
    return folder_ + '/' + autostartEntryName();
}

bool AutostartHive::keyExists(const std::string& path) const
{
    // No folder at all (no home folder to put it in): there is no auto-start, and nothing may be
    // written beside the root.
    if ((path != kCurrentVersionKey && path != kRunKey) || folder_.empty() || folder_.front() != '/')
        return false;
    if (isFolder(folder_))
        return true;
    return kind_ == Folder::MadeOnWrite && isFolder(parentFolder(folder_));
}

bool AutostartHive::createKey(const std::string& path)
{
    if (path != kCurrentVersionKey && path != kRunKey)
        return false;
    return makeFolder();
}

bool AutostartHive::makeFolder() const
{
    if (folder_.empty() || folder_.front() != '/')
        return false;
    // The base-directory rules ask for 0700 on what a program creates in the user's folders.
    return makeFolders(folder_, kind_ == Folder::MadeOnWrite ? 0700 : 0755);
}

std::optional<RawValue> AutostartHive::queryValue(const std::string& path, const std::string& name) const
{
    if (!(isRunFlag(path, name) || isRunCommand(path, name)) || !keyExists(path))
        return std::nullopt;
    std::string content;
    if (readFile(entryFile(), content) != ReadResult::Read)
        return std::nullopt;
    std::optional<std::string> value = readAutostartValue(
        content, isRunFlag(path, name) ? AutostartValue::RunFlag : AutostartValue::RunCommand);
    if (!value)
        return std::nullopt;
    return RawValue{kTypeString, std::move(*value)};
}

bool AutostartHive::setValue(const std::string& path, const std::string& name, int type,
                             std::string_view data)
{
    if (!(isRunFlag(path, name) || isRunCommand(path, name)) || type != kTypeString || !keyExists(path))
        return false;
    // A string value's terminating NUL is the registry's business, not the file's.
    if (!data.empty() && data.back() == '\0')
        data.remove_suffix(1);
    if (data.find('\0') != std::string_view::npos)
        return false;
    const std::string text(data);

    std::string content;
    ReadResult read = readFile(entryFile(), content);
    if (read == ReadResult::Failed)
        return false;
    const std::string entry = writeAutostartValue(
        read == ReadResult::Read ? std::optional<std::string>(std::move(content)) : std::nullopt,
        isRunFlag(path, name) ? AutostartValue::RunFlag : AutostartValue::RunCommand, text);
    return makeFolder() && replaceFile(folder_, entryFile(), entry);
}

AutostartHive::EarlierEntry AutostartHive::takeOverEarlierEntry(const std::string& systemFolder)
{
    const std::string earlier = systemFolder + '/' + kEarlierEntryName;
    if (earlier == folder_ + '/' + kEarlierEntryName)
        return EarlierEntry::None;
    std::string content;
    if (readFile(earlier, content) != ReadResult::Read)
        return EarlierEntry::None;

    std::string ours;
    ReadResult ourRead = readFile(entryFile(), ours);
    if (ourRead == ReadResult::Failed || !keyExists(kRunKey))
        return EarlierEntry::None;

    if (mayRemove(systemFolder, earlier)) {
        // Copy first: a failed write must not lose the user's choice.
        if (ourRead == ReadResult::Missing) {
            if (!makeFolder() || !replaceFile(folder_, entryFile(), movedAutostartEntry(content)))
                return EarlierEntry::None;
            ::unlink(earlier.c_str());
            return EarlierEntry::Moved;
        }
        ::unlink(earlier.c_str());
        return EarlierEntry::Removed;
    }

    // A user entry of the same name overrides a system one; Hidden=true keeps it from starting.
    const std::string shadow = folder_ + '/' + kEarlierEntryName;
    std::string existing;
    if (readFile(shadow, existing) == ReadResult::Missing && makeFolder())
        replaceFile(folder_, shadow, hiddenAutostartEntry());
    // Keep the user's "No" from that entry for our own.
    std::optional<std::string> flag = readAutostartValue(content, AutostartValue::RunFlag);
    if (ourRead == ReadResult::Missing && flag)
        setValue(kCurrentVersionKey, kRunFlagValue, kTypeString, *flag);
    return EarlierEntry::Shadowed;
}

bool AutostartHive::deleteKey(const std::string&)
{
    // The keys stand for an autostart folder, which is never ours to delete.
    return false;
}

} // namespace lumarick::store
