#pragma once

#include "lists/ClipboardWatcher.h"
#include "lists/EntryList.h"
#include "lists/ListStorage.h"
#include "lists/TodoList.h"

#include <QObject>
#include <QTimer>

namespace lumarick {

class ClipTab;
class Clipboard;
class PadTab;
class TodoTab;
class Prompt;
class Settings;
class WindowOps;

// The three lists of the main window with their storage, the clipboard watcher and the state the
// list tabs share (the status-hold flag), and the tabs that show them.
class Lists : public QObject {
    Q_OBJECT
public:
    Lists(Settings& settings, Prompt& prompt, WindowOps& windows, Clipboard& clipboard,
          QObject* parent = nullptr);
    ~Lists() override;

    // Builds the Clip, Pad and ToDo tab pages (owned by their parent widget).
    void createPages(QWidget* parent);
    ClipTab* clipTab() const { return clipTab_; }
    PadTab* padTab() const { return padTab_; }
    TodoTab* todoTab() const { return todoTab_; }

    // Loads the three lists and leaves them with no current row.
    void loadLists();
    // New maxima were stored: the lists are emptied, the stored entries above each maximum are
    // dropped, and the lists are loaded again. What was not stored yet is not carried over, unless
    // its save waits for a store that another program holds (ListStorage::applyNewMaxima).
    void applyNewMaxima();
    // Stores the ToDo-, the Clip- and the Pad-List, in this order.
    void storeLists();
    // The end of the program: completed tasks are swept out first when the user chose so, then
    // the lists are stored, waiting a little for a store that another program holds.
    void storeListsAtEnd();
    // The same while the process ends without its windows: no message can be shown any more.
    void storeListsQuietly();
    // Start-up: the current entry into its box, an empty Pad text, then the watcher runs.
    void showLoadedEntries();
    // The current entry into its box and an empty Pad text, for pages built after the start-up.
    void showEntries();
    void startWatcher() { watcher_.start(); }
    // The tray menu's "Clear ClipBoard".
    void clearBoard();

    Settings& settings() { return settings_; }
    Prompt& prompt() { return prompt_; }
    WindowOps& windows() { return windows_; }
    Clipboard& clipboard() { return clipboard_; }
    EntryList& clip() { return clip_; }
    EntryList& pad() { return pad_; }
    TodoList& todo() { return todo_; }
    ListStorage& storage() { return storage_; }
    ClipboardWatcher& watcher() { return watcher_; }

Q_SIGNALS:
    // A store that could not be opened has opened at last and its lists were merged in.
    void storeTakenIn();

public:
    // The status-hold flag: a handler that shows a status word and then moves the focus into a
    // text box sets it, so that the box's focus gain keeps the word once.
    bool statusHold = false;

private:
    // The tabs after their lists were loaded anew: no row selected, captions by their rules.
    void showReloadedLists();

    Settings& settings_;
    Prompt& prompt_;
    WindowOps& windows_;
    Clipboard& clipboard_;
    EntryList clip_;
    EntryList pad_;
    TodoList todo_;
    ListStorage storage_;
    ClipboardWatcher watcher_;
    QTimer saveRetry_; // tries the saves again that met a store held by another program
    ClipTab* clipTab_ = nullptr;
    PadTab* padTab_ = nullptr;
    TodoTab* todoTab_ = nullptr;
};

} // namespace lumarick
