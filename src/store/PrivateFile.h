#pragma once

#include "store/FileDescriptor.h"
#include "store/Hive.h"

#include <string>
#include <sys/stat.h>

namespace lumarick::store {

// A file of this user's alone, in a folder of theirs alone, as openPrivateFile found it: the folder
// is held open so that whoever opens the file next can open it through the folder that was checked
// rather than by a path that may lead elsewhere by then.
struct PrivateFile {
    FileDescriptor folder;
    std::string folderPath; // the folder's path as the kernel knows it
    std::string path;       // the file's path in that folder
    struct stat opened {};  // the file found there
};

// Judges an existing file's content before anything is changed on it: None accepts it.
using ContentCheck = OpenFailure (*)(int fd, const struct stat& st);

// Creates the folder (0700) and the file (0600) when missing, without ever truncating an existing
// file, and checks them: neither may be a symlink or belong to another user (in a folder that others
// may write, such as a shared or world-writable configuration folder, they could have planted
// either to read the lists), and no other user may rename a folder above them (they could put a
// folder of theirs in the place of the one checked). An existing file must be a regular file that
// `accept` takes. Our own folder and file are made private when they are not.
OpenFailure openPrivateFile(const std::string& file, ContentCheck accept, PrivateFile& checked);

// Whether `name` in `folder` (a file kept beside a private one) is missing, or a regular file of
// ours that no symlink leads to; one that others may read is made private.
bool isMissingOrPrivate(int folder, const std::string& name);

// Whether st is a regular file of this user.
bool isOwnRegularFile(const struct stat& st);
// Takes group and other rights away from something of ours (`rights` are those it may keep): the
// store holds what users copy.
void keepPrivate(int fd, const struct stat& st, mode_t rights);

// A descriptor (O_PATH) of the folder when it is one of ours that no other user may enter, read or
// write, below folders that no other user may rename; none otherwise.
FileDescriptor openPrivateFolder(const std::string& folder);

// The failure that an errno of the file system stands for: access rules that refuse outright
// (EPERM: a security module, an immutable file) or anything else that keeps us from reading.
OpenFailure failureOfErrno(int error);

} // namespace lumarick::store
