#include "lists/ClipboardWatcher.h"

#include "core/EntryText.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "lists/ClipboardWatcherNames.h"
#include "lists/EntryList.h"
#include "lists/ListStorage.h"
#include "platform/Clipboard.h"
#include "store/SettingKeys.h"

#include <optional>

namespace lumarick {

ClipboardWatcher::ClipboardWatcher(Settings& settings, Clipboard& clipboard, EntryList& clip,
                                   ListStorage& storage, Prompt& prompt, QObject* parent)
    : QObject(parent), settings_(settings), clipboard_(clipboard), clip_(clip), storage_(storage),
      prompt_(prompt), tick_(this)
{
    tick_.setObjectName(QLatin1String(names::watcher::kTimer));
    tick_.setSingleShot(true);
    tick_.setTimerType(Qt::PreciseTimer);
    connect(&tick_, &QTimer::timeout, this, [this] {
        // A check that shows a message box lets the event loop run; the next waits for its end.
        if (active_ && !checking_) {
            checking_ = true;
            checkClipboard();
            checking_ = false;
        }
        scheduleNextTick();
    });
    news_.setSingleShot(true);
    connect(&news_, &QTimer::timeout, this, [this] { checkNews(false); });
    save_.setSingleShot(true);
    save_.setTimerType(Qt::PreciseTimer);
    connect(&save_, &QTimer::timeout, this, [this] { saveNow(); });
    clipboard_.setChangeHandler([this] { scheduleNextTick(); });
}

ClipboardWatcher::~ClipboardWatcher()
{
    clipboard_.setChangeHandler({});
}

void ClipboardWatcher::start()
{
    active_ = true;
    origin_.start();
    tick_.stop();
    scheduleNextTick();
}

void ClipboardWatcher::stop()
{
    active_ = false;
    tick_.stop();
    news_.stop();
}

void ClipboardWatcher::catchUp()
{
    if (active_ && !checking_)
        checkNews(true);
    if (save_.isActive())
        saveNow();
}

void ClipboardWatcher::scheduleNextTick()
{
    if (!active_ || checking_)
        return;
    // Handed-over changes come first, also those a clipboard read before it fell back to ticks.
    if (clipboard_.hasNews()) {
        if (!news_.isActive())
            news_.start(0);
        return;
    }
    if (clipboard_.deliversEachChange()) {
        // Every change arrives as news; only a failed reading is asked for again, now and then.
        if (!lastCheckFailed_)
            tick_.stop();
        else if (!tick_.isActive())
            tick_.start(kRetryMs);
        return;
    }
    const bool changed = clipboard_.changeCount() != checkedChange_;
    if (!changed && !lastCheckFailed_)
        return;
    // The ticks keep the rhythm of the start: a change is checked at the next one, also while a
    // retry waits. Only asking the same unchanged owner again, after it could not be read, waits
    // longer, so a silent owner costs little.
    const qint64 elapsed = origin_.elapsed();
    const qint64 earliest = changed ? elapsed : elapsed + kRetryMs - kIntervalMs;
    const qint64 next = (earliest / kIntervalMs + 1) * kIntervalMs;
    const int delay = static_cast<int>(next - elapsed);
    if (tick_.isActive() && tick_.remainingTime() <= delay)
        return;
    tick_.start(delay);
}

void ClipboardWatcher::checkNews(bool quiet)
{
    if (!active_ || checking_)
        return;
    checking_ = true;
    // A check that shows a message box lets the event loop run, and a handler there may stop the
    // watcher: what is left waits for its start. An owner that changes hundreds of times a second
    // hands over as many texts: after a slice of checks the window's own events come first, and the
    // rest follow at the next pass of the event loop (at the end, all at once).
    QElapsedTimer slice;
    slice.start();
    while (active_ && (quiet || slice.elapsed() < kSliceMs)) {
        std::optional<ClipboardReading> reading = clipboard_.takeNews();
        if (!reading)
            break;
        checkedChange_ = clipboard_.changeCount();
        check(*reading, Origin::News, quiet);
    }
    checking_ = false;
    scheduleNextTick();
}

void ClipboardWatcher::checkClipboard()
{
    // The count first: a change during the reading is then checked again at the next tick.
    const quint64 change = clipboard_.changeCount();
    const ClipboardReading reading = clipboard_.read();
    checkedChange_ = change;
    check(reading, Origin::Tick, false);
}

void ClipboardWatcher::check(const ClipboardReading& reading, Origin origin, bool quiet)
{
    const int maximum = storage_.maximum(store::keys::clipListMaximum);
    // A silent owner ends the check without a trace, to be tried again; a password manager's
    // secret is never kept.
    lastCheckFailed_ = reading.failed;
    if (reading.failed || reading.secret)
        return;

    QString text = reading.text;
    const bool cut = cutToCharacters(text);
    if (text == clip_.slot(0))
        return;

    struct RowChanges {
        View* view;
        explicit RowChanges(View* v) : view(v)
        {
            if (view)
                view->rowsChanging(true);
        }
        ~RowChanges()
        {
            if (view)
                view->rowsChanging(false);
        }
        RowChanges(const RowChanges&) = delete;
        RowChanges& operator=(const RowChanges&) = delete;
    };
    std::optional<RowChanges> changing(std::in_place, view_);
    const int found = clip_.findLast(text, 1);
    if (found >= 1)
        clip_.deleteEntry(found);
    else if (clip_.rows() > maximum && !clip_.slot(0).isEmpty())
        clip_.deleteEntry(maximum);
    // A table already full to its last slot (a maximum of 100 and an empty current entry) makes
    // room as well, or the new text would be lost: the empty entry goes first, as it would below.
    if (clip_.rows() >= EntryList::kSlots)
        clip_.deleteEntry(clip_.slot(0).isEmpty() ? 0 : clip_.rows() - 1);
    clip_.addEntry(text, 0);
    if (view_)
        view_->showCurrentEntry(text);
    // The empty row that stood for an empty clipboard goes.
    if (clip_.rows() > 1 && clip_.slot(1).isEmpty())
        clip_.deleteEntry(1);
    changing.reset();

    if (cut && !quiet && settings_.alwaysWarnLargeEntry())
        prompt_.ask(
            QStringLiteral("The current ClipBoard Entry is larger than 16 KB. Lumarick is not able to save "
                           "Entries that large to registry, so all Entries will be truncated to 16 KB when "
                           "they are stored. Of course, this doesn't affect the current Clipboard Entry "
                           "itself. (You can turn this message off in the \"Settings\" Menu.)"),
            Prompt::Icon::Information, Prompt::Buttons::Ok,
            QStringLiteral("Lumarick: Entry larger than 16KB"));
    if (view_)
        view_->showTakenIn();
    // A tick or a handler's own check saves at once, as ever; handed-over changes may come in a
    // burst, whose saves are gathered.
    if (origin == Origin::News)
        saveSoon();
    else
        saveNow();
}

void ClipboardWatcher::saveSoon()
{
    if (save_.isActive())
        return; // the save that waits will hold this entry too
    const qint64 since = lastSave_.isValid() ? lastSave_.elapsed() : kSaveSpacingMs;
    if (since >= kSaveSpacingMs)
        saveNow();
    else
        save_.start(static_cast<int>(kSaveSpacingMs - since));
}

void ClipboardWatcher::saveNow()
{
    save_.stop();
    lastSave_.start();
    storage_.saveClipList();
}

} // namespace lumarick
