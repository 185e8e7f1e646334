#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

namespace lumarick {

class Clipboard;
class EntryList;
class ListStorage;
class Settings;

// The clipboard watcher: Timer1, a tick every 250 ms from its start, each tick one check that
// takes a new clipboard text in as the top Clip-List entry (TimerAktion). A tick that would find
// the clipboard unchanged since the last check is not delivered at all, so an idle program does
// not wake four times a second; every change is still checked at the next tick.
class ClipboardWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 250;
    static constexpr int kRetryMs = 1000;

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
    using MessageBoxFn = std::function<int(const QString& text, int style, const QString& title)>;

    ClipboardWatcher(Settings& settings, Clipboard& clipboard, EntryList& clip, ListStorage& storage,
                     MessageBoxFn messageBox, QObject* parent = nullptr);
    ~ClipboardWatcher() override;

    void setView(View* view) { view_ = view; }

    // Timer1: start begins a full interval; stop ends the ticks until the next start.
    void start();
    void stop();
    bool isActive() const { return active_; }

    // One check of the clipboard.
    void TimerAktion();

private:
    void scheduleNextTick();

    Settings& settings_;
    Clipboard& clipboard_;
    EntryList& clip_;
    ListStorage& storage_;
    MessageBoxFn messageBox_;
    View* view_ = nullptr;

    QTimer tick_;
    QElapsedTimer origin_;
    bool active_ = false;
    bool checking_ = false;
    bool lastCheckFailed_ = false;
    quint64 checkedChange_ = 0;
};

} // namespace lumarick
