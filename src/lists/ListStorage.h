#pragma once

#include <QString>
#include <functional>

namespace lumarick {

class EntryList;
class Prompt;
class Settings;
class TodoList;

namespace store {
struct SettingKey;
}

// Loads and saves the three lists: one section per slot ("PermEntry<n>", "ClipEntry<n>",
// "ToDoEntry<n>"), each list's save in one store transaction.
class ListStorage {
public:
    // The prompt shows the overload messages of a failed save.
    ListStorage(Settings& settings, EntryList& pad, EntryList& clip, TodoList& todo, Prompt& prompt);
    ~ListStorage();
    ListStorage(const ListStorage&) = delete;
    ListStorage& operator=(const ListStorage&) = delete;

    // Reads the three maxima and appends the stored entries to the lists.
    void loadLists();
    // Saves the Pad-List; false (after the overload message, unless told otherwise) when a slot
    // could not be stored. While another program holds the store the save is kept pending instead
    // (false, no message): see retryPendingSaves.
    bool savePadList(bool tellOverload = true);
    // Saves the Clip-List, as savePadList does the Pad-List.
    bool saveClipList(bool tellOverload = true);
    // Saves the ToDo-List, going on past failed writes; kept pending while the store is held.
    void saveTodoList();

    // Saves that met a store held by another program wait here and are tried again, each with the
    // list as it is by then, until they land; so do the single setting writes that met it (see
    // SettingsStore::retryPendingWrites). onPending runs when a save or a write starts waiting.
    bool savesPending() const;
    void retryPendingSaves();
    void setPendingNotice(std::function<void()> onPending);
    // The lists were not read from the store, which could not be opened: the retries open it, read
    // its lists and merge them into those in memory (see takeInStoredLists), and only then save.
    bool storeUnread() const { return storeUnread_; }
    // The end of the program: tries the pending saves again for at most waitMs milliseconds.
    // False when some still could not land.
    bool finishPendingSaves(int waitMs);
    // New maxima were stored: the lists are emptied, the stored entries above each maximum are
    // dropped, and the lists are loaded again; a list whose save waits for a held store keeps its
    // entries up to the new maximum instead.
    void applyNewMaxima();
    // Drops the sections above each maximum (and empties the same slots of the Pad and Clip tables).
    void dropAboveMaxima();

    // A list maximum as the lists use it: the highest slot number, 0 … 100.
    int maximum(const store::SettingKey& key) const;

private:
    enum class Saved { Stored, Failed, Held };

    bool overloadMessageDue() const;
    // A transaction could not begin because another program holds the store or it is not open (the
    // lists then count as unread).
    bool storeUnavailable();
    void keepPending(bool& pending);
    Saved saveEntries(EntryList& list, const char* prefix, const store::SettingKey& maximumKey);
    // A save of the Pad- or Clip-List that waits, and whether its failing for good then shows the
    // overload message.
    struct PendingSave {
        bool due = false;
        bool tell = true;
    };
    // A save of the Pad- or Clip-List with its overload message.
    bool saveEntryList(EntryList& list, const char* prefix, const store::SettingKey& maximumKey,
                       PendingSave& pending, const char* listName, bool tellOverload);
    void loadEntries(EntryList& list, const char* prefix, int maximum, int firstSkippable);
    void loadTasks(int maximum);
    bool readTask(int n, QString& text, bool& checked) const;
    // Opens a store that could not be opened before and merges the lists it holds into those in
    // memory; false while it still cannot be opened.
    bool takeInStoredLists();
    // Whether every stored entry and task can be read now.
    bool storedListsReadable() const;
    void mergeEntries(EntryList& list, const char* prefix, int maximum);
    void mergeTasks(int maximum);

    Settings& settings_;
    EntryList& pad_;
    EntryList& clip_;
    TodoList& todo_;
    Prompt& prompt_;
    std::function<void()> pendingNotice_;
    bool pendingTodo_ = false;
    PendingSave pendingClip_;
    PendingSave pendingPad_;
    bool pendingDrop_ = false; // the sections above new maxima are still to be dropped
    // The lists were not read from the store (it could not be opened at start, or since): nothing
    // is saved over it before it opens and its lists are merged into those in memory.
    bool storeUnread_ = false;
};

} // namespace lumarick
