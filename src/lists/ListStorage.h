#pragma once

#include <QString>
#include <functional>

namespace lumarick {

class EntryList;
class Settings;
class TodoList;

namespace store {
struct SettingKey;
}

// Loads and saves the three lists: one section per slot ("PermEntry<n>", "ClipEntry<n>",
// "ToDoEntry<n>"), each list's save in one store transaction.
class ListStorage {
public:
    // The message box routine, for the overload messages of a failed save.
    using MessageBoxFn = std::function<int(const QString& text, int style, const QString& title)>;

    ListStorage(Settings& settings, EntryList& pad, EntryList& clip, TodoList& todo, MessageBoxFn messageBox);

    // Reads the three maxima and appends the stored entries to the lists.
    void GetClesAndLists();
    // Saves the Pad-List; false (after the overload message, unless told otherwise) when a slot
    // could not be stored.
    bool AktualisiereCle1(bool tellOverload = true);
    // Saves the Clip-List; false (after the overload message, unless told otherwise) when a slot
    // could not be stored.
    bool AktualisiereCle2(bool tellOverload = true);
    // Saves the ToDo-List, going on past failed writes.
    void AktualisiereCle3();
    // After new maxima were stored and the lists emptied: drops the sections above each maximum
    // (and empties the same slots of the Pad and Clip tables).
    void dropAboveMaxima();

    // A list maximum as the lists use it: the highest slot number, 0 … 100.
    int maximum(const store::SettingKey& key) const;

private:
    bool overloadMessageDue() const;
    bool saveEntries(EntryList& list, const char* prefix, const store::SettingKey& maximumKey);
    void loadEntries(EntryList& list, const char* prefix, int maximum, int firstSkippable);

    Settings& settings_;
    EntryList& pad_;
    EntryList& clip_;
    TodoList& todo_;
    MessageBoxFn messageBox_;
};

} // namespace lumarick
