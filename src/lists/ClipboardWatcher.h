#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

namespace lumarick {

class Clipboard;
struct ClipboardReading;
class EntryList;
class ListStorage;
class Prompt;
class Settings;

// The clipboard watcher: each check takes a new clipboard text in as the top Clip-List entry
// (checkClipboard). Where the clipboard hands over every change with its text, each is checked as
// soon as it comes, in order, so that copies made in quick succession all reach the list; the tick
// timer then only asks again after a reading failed. Elsewhere it ticks every 250 ms from its start,
// each tick one check; a tick that would find the clipboard unchanged since the last check is not
// delivered at all, so an idle program does not wake four times a second.
class ClipboardWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 250;
    static constexpr int kRetryMs = 1000;
    // A burst of copies is saved at most once in this time: the first at once, the rest together.
    static constexpr int kSaveSpacingMs = 50;
    // The longest run of checks before the event loop has its turn.
    static constexpr int kSliceMs = 10;

    // What a check that took a text in shows on the Clip tab.
    class View {
    public:
        virtual ~View() = default;
        // The new current entry goes into the current-clipboard box.
        virtual void showCurrentEntry(const QString& text) = 0;
        // The length line's tooltip in the form that counts the list's entries.
        virtual void showTakenIn() = 0;
        // A check starts or ends changing the rows: the user chose no row then, so the tab's own
        // selection handling stays out of it.
        virtual void rowsChanging(bool changing) { Q_UNUSED(changing); }
    };
    ClipboardWatcher(Settings& settings, Clipboard& clipboard, EntryList& clip, ListStorage& storage,
                     Prompt& prompt, QObject* parent = nullptr);
    ~ClipboardWatcher() override;

    void setView(View* view) { view_ = view; }

    // The tick timer: start begins a full interval; stop ends the checks until the next start. Changes
    // handed over meanwhile are checked, in order, once the watcher runs again.
    void start();
    void stop();
    bool isActive() const { return active_; }

    // One check of the clipboard.
    void checkClipboard();
    // The end of the program: the changes handed over and not checked yet are checked (without the
    // 16 KB message), and a save that waits is made now.
    void catchUp();

private:
    void scheduleNextTick();
    void checkNews(bool quiet);
    enum class Origin { Tick, News };
    void check(const ClipboardReading& reading, Origin origin, bool quiet);
    void saveSoon();
    void saveNow();

    Settings& settings_;
    Clipboard& clipboard_;
    EntryList& clip_;
    ListStorage& storage_;
    Prompt& prompt_;
    View* view_ = nullptr;

    QTimer tick_;
    QTimer news_; // checks the changes handed over, once the current event has been handled
    QTimer save_; // the save that waits for the end of a burst
    QElapsedTimer origin_;
    QElapsedTimer lastSave_;
    bool active_ = false;
    bool checking_ = false;
    bool lastCheckFailed_ = false;
    quint64 checkedChange_ = 0;
};

} // namespace lumarick
