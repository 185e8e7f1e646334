#pragma once

#include <string>

namespace lumarick::store {

// SQLite opens a database by its path, and its journals (the write-ahead log, its shared-memory
// index, a rollback journal) by their paths too, each at its own moment after the folder was
// checked. While a guard stands, every file that SQLite opens on this thread in the guarded folder
// is opened through the descriptor of the folder that was checked, so it can only be that folder's
// file, and it is handed to SQLite only when it is a regular file of ours and the path SQLite holds
// still names that very file (same device and inode). Anything else is closed again at once, and
// SQLite's open fails as for a file it may not open. Nothing is ever created elsewhere. A file of
// ours that others may read is made private on the way, as at every opening.
class SqliteOpenGuard {
public:
    // folder: a descriptor of the checked folder, open while the guard stands; path: that folder's
    // absolute path as SQLite is given it (no symlinks, no "." or "..").
    SqliteOpenGuard(int folder, const std::string& path);
    ~SqliteOpenGuard();
    SqliteOpenGuard(const SqliteOpenGuard&) = delete;
    SqliteOpenGuard& operator=(const SqliteOpenGuard&) = delete;

    // Whether SQLite's opening of files is taken over (its unix file layer lets a program put an
    // open() of its own in place); without it a guard has no effect.
    static bool available();
    // Whether an opening in the folder was refused while the guard stood.
    bool refused() const { return refused_; }

private:
    static int guardedOpen(const char* path, int flags, int mode);
    int openChecked(const char* path, const char* name, int flags, int mode);

    int folder_;
    std::string prefix_; // the folder's path and a slash
    SqliteOpenGuard* outer_;
    bool refused_ = false;
};

} // namespace lumarick::store
