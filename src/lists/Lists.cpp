#include "lists/Lists.h"

#include "core/Prompt.h"
#include "core/Settings.h"
#include "lists/ClipTab.h"
#include "lists/PadTab.h"
#include "lists/TodoTab.h"
#include "store/SettingKeys.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace lumarick {

namespace {

// How often saves that met a held store are tried again, and how long the end of the program
// waits for them: long enough for another program's short transaction, not so long that a store
// held for good keeps the session from ending.
constexpr int kSaveRetryMs = 250;
constexpr int kEndWaitMs = 3000;
// A store that could not be opened for another reason than a lock (a file not whole yet, not
// readable, no store at all) may stay so all day: it is tried less often.
constexpr int kReopenRetryMs = 2000;
// How long the store's writes must have been quiet before its journal is emptied into it: a run of
// copies shares one emptying (each costs the disk a sync and the whole list written once more), and
// the journal is gone soon after.
constexpr int kJournalTrimMs = 10000;

} // namespace

Lists::Lists(Settings& settings, Prompt& prompt, WindowOps& windows, Clipboard& clipboard, QObject* parent)
    : QObject(parent), settings_(settings), prompt_(prompt), windows_(windows), clipboard_(clipboard),
      storage_(settings, pad_, clip_, todo_, prompt), watcher_(settings, clipboard, clip_, storage_, prompt)
{
    clip_.setObjectName(QStringLiteral("ClipEntries"));
    pad_.setObjectName(QStringLiteral("PermEntries"));
    saveRetry_.setInterval(kSaveRetryMs);
    connect(&saveRetry_, &QTimer::timeout, this, [this] {
        const bool unread = storage_.storeUnread();
        storage_.retryPendingSaves();
        // The store opened at last and its lists were merged into those shown.
        if (unread && !storage_.storeUnread()) {
            showReloadedLists();
            Q_EMIT storeTakenIn();
        }
        const store::Hive& hive = settings_.store().userHive();
        saveRetry_.setInterval(hive.usable() || hive.busy() ? kSaveRetryMs : kReopenRetryMs);
        if (!storage_.savesPending())
            saveRetry_.stop();
    });
    storage_.setPendingNotice([this] { saveRetry_.start(); });
    auto* journalTrim = new QTimer(this);
    journalTrim->setSingleShot(true);
    journalTrim->setInterval(kJournalTrimMs);
    store::Hive& hive = settings_.store().userHive();
    connect(journalTrim, &QTimer::timeout, this, [&hive] { hive.trimJournal(); });
    hive.setJournalNotice([journalTrim] { journalTrim->start(); });
}

Lists::~Lists()
{
    watcher_.stop();
    // The retry timer goes before the storage: nothing may start it any more.
    storage_.setPendingNotice({});
    // The store outlives the lists; closing it at the end empties its journal.
    settings_.store().userHive().setJournalNotice({});
}

void Lists::createPages(QWidget* parent)
{
    clipTab_ = new ClipTab(*this, parent);
    padTab_ = new PadTab(*this, parent);
    todoTab_ = new TodoTab(*this, parent);
    watcher_.setView(clipTab_);
}

void Lists::loadLists()
{
    storage_.loadLists();
    showReloadedLists();
}

void Lists::showReloadedLists()
{
    if (clipTab_)
        clipTab_->clearListSelection();
    // Nothing is selected any more, so nothing is being updated either.
    if (padTab_) {
        padTab_->clearListSelection();
        padTab_->captionByRule();
    }
    if (todoTab_) {
        todoTab_->clearListSelection();
        todoTab_->captionBySelection();
    }
}

void Lists::applyNewMaxima()
{
    storage_.applyNewMaxima();
    showReloadedLists();
}

void Lists::storeLists()
{
    storage_.saveTodoList();
    storage_.saveClipList();
    storage_.savePadList();
}

void Lists::storeListsAtEnd()
{
    // Copies read just before the end are kept too.
    watcher_.catchUp();
    if (settings_.refreshTodoOnExit()) {
        if (todoTab_)
            todoTab_->refreshToDoList();
        else
            todo_.removeCompleted();
    }
    storeLists();
    storage_.finishPendingSaves(kEndWaitMs);
}

void Lists::storeListsQuietly()
{
    // The tab's widgets are not touched: the display has gone.
    if (settings_.refreshTodoOnExit())
        todo_.removeCompleted();
    storage_.saveTodoList();
    storage_.saveClipList(false);
    storage_.savePadList(false);
    storage_.finishPendingSaves(kEndWaitMs);
}

void Lists::showEntries()
{
    if (clipTab_)
        clipTab_->showCurrentEntry(clip_.slot(0));
    if (padTab_)
        padTab_->setPadText(QString());
}

void Lists::showLoadedEntries()
{
    showEntries();
#ifdef __GLIBC__
    // Loading passed every entry through several temporary copies; give that memory back rather
    // than keep it all day in the tray.
    malloc_trim(0);
#endif
}

void Lists::clearBoard()
{
    if (clipTab_)
        clipTab_->clearBoard();
}

} // namespace lumarick
