#include "lists/ListStorage.h"

#include "core/EntryText.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "lists/EntryList.h"
#include "lists/TodoList.h"
#include "store/Hive.h"
#include "store/SettingKeys.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <cmath>

namespace lumarick {

namespace {

const char* const kPadPrefix = "PermEntry";
const char* const kClipPrefix = "ClipEntry";
const char* const kTodoPrefix = "ToDoEntry";
const QString kCheck = QStringLiteral("Check");
// The pause between two tries of the pending saves while the program ends.
constexpr int kRetryPauseMs = 20;

QString section(const char* prefix, int n)
{
    return QLatin1String(prefix) + QString::number(n);
}

} // namespace

ListStorage::ListStorage(Settings& settings, EntryList& pad, EntryList& clip, TodoList& todo, Prompt& prompt)
    : settings_(settings), pad_(pad), clip_(clip), todo_(todo), prompt_(prompt)
{
}

ListStorage::~ListStorage()
{
    settings_.store().setPendingNotice({});
}

int ListStorage::maximum(const store::SettingKey& key) const
{
    // The tables have slots 0 … 100; a hand-edited maximum outside them must not reach past them.
    const double value = settings_.readNumber(key);
    if (!(value > 0))
        return 0;
    return static_cast<int>(std::min(std::floor(value), double(EntryList::kSlots - 1)));
}

void ListStorage::loadEntries(EntryList& list, const char* prefix, int maximum, int firstSkippable)
{
    for (int n = 0; n <= maximum; ++n) {
        const QString name = section(prefix, n);
        QString text = settings_.readSetting(name, name, QString(), kMaxEntryBytes);
        if (n >= firstSkippable && text.isEmpty())
            continue;
        // Entries are cut wherever they enter; a longer one can only come from another tool.
        cutToCharacters(text);
        list.addEntry(text, list.rows());
    }
}

void ListStorage::loadLists()
{
    // A store that cannot be opened gives the defaults, empty lists; it is read when it opens.
    const store::Hive& hive = settings_.store().userHive();
    if (!hive.usable())
        keepPending(storeUnread_);
    const unsigned long long failures = hive.readFailures();
    const int pad = maximum(store::keys::padListMaximum);
    const int clip = maximum(store::keys::clipListMaximum);
    const int todo = maximum(store::keys::todoListMaximum);

    loadEntries(pad_, kPadPrefix, pad, 0);
    // The current clipboard entry is row 0 even when it is empty.
    loadEntries(clip_, kClipPrefix, clip, 1);
    loadTasks(todo);
    // An entry that could not be read is no missing entry: saving the lists now would drop it from
    // the store. The lists start as on the defaults and count as unread; the retries take in what
    // the store holds.
    if (hive.readFailures() != failures) {
        pad_.removeAll();
        clip_.removeAll();
        clip_.addEntry(QString(), 0);
        todo_.removeAll();
        keepPending(storeUnread_);
    }
}

bool ListStorage::storedListsReadable() const
{
    const store::Hive& hive = settings_.store().userHive();
    const unsigned long long failures = hive.readFailures();
    for (const char* prefix : {kClipPrefix, kPadPrefix}) {
        const int top =
            maximum(prefix == kClipPrefix ? store::keys::clipListMaximum : store::keys::padListMaximum);
        for (int n = 0; n <= top; ++n) {
            const QString name = section(prefix, n);
            settings_.readSetting(name, name, QString(), kMaxEntryBytes);
        }
    }
    QString text;
    bool checked = false;
    for (int n = 0; n <= maximum(store::keys::todoListMaximum); ++n)
        readTask(n, text, checked);
    return hive.readFailures() == failures;
}

bool ListStorage::readTask(int n, QString& text, bool& checked) const
{
    const QString name = section(kTodoPrefix, n);
    // Tasks are far shorter; the bound only keeps a task made huge by another tool out of memory.
    text = settings_.readSetting(name, name, QString(), kMaxEntryBytes);
    if (text.isEmpty())
        return false;
    cutToCharacters(text);
    checked = settings_.readSetting(name, kCheck, QStringLiteral("False")) == QLatin1String("True");
    return true;
}

void ListStorage::loadTasks(int maximum)
{
    QString text;
    bool checked = false;
    for (int n = 0; n <= maximum; ++n)
        if (readTask(n, text, checked))
            todo_.appendTask(text, checked);
}

bool ListStorage::takeInStoredLists()
{
    store::Hive& hive = settings_.store().userHive();
    // Everything stored is read once before anything is merged: a merge that stopped at an entry it
    // could not read would leave the rest to the next try, which would append them out of order.
    if (!hive.reopen() || !storedListsReadable())
        return false;
    const unsigned long long failures = hive.readFailures();
    mergeEntries(clip_, kClipPrefix, maximum(store::keys::clipListMaximum));
    mergeEntries(pad_, kPadPrefix, maximum(store::keys::padListMaximum));
    mergeTasks(maximum(store::keys::todoListMaximum));
    // What could not be read after all is taken in at the next try.
    if (hive.readFailures() != failures)
        return false;
    storeUnread_ = false;
    // The lists as merged reach the store, with what was taken in meanwhile.
    pendingTodo_ = pendingClip_.due = pendingPad_.due = true;
    return true;
}

void ListStorage::mergeEntries(EntryList& list, const char* prefix, int maximum)
{
    // What the list took in while the store could not be read is newer than anything stored, and
    // new entries go to the top: they stay there, and the stored entries that the list does not
    // have follow in their order. Past the maximum the oldest go, as when a copy fills the list.
    // A lone empty row is the current entry of a run that saw no text: it took nothing in, and the
    // stored entries take its place as a start that could read the store shows them.
    const bool nothingTakenIn = list.rows() == 1 && list.slot(0).isEmpty();
    if (nothingTakenIn)
        list.removeAll();
    for (int n = 0; n <= maximum && list.rows() <= maximum; ++n) {
        const QString name = section(prefix, n);
        QString text = settings_.readSetting(name, name, QString(), kMaxEntryBytes);
        cutToCharacters(text);
        if (!text.isEmpty() && list.findLast(text) < 0)
            list.addEntry(text, list.rows());
    }
    while (list.rows() > maximum + 1)
        list.deleteEntry(list.rows() - 1);
    if (nothingTakenIn && list.rows() == 0)
        list.addEntry(QString(), 0);
}

void ListStorage::mergeTasks(int maximum)
{
    // New tasks are appended, so the stored ones go before those taken in meanwhile; a stored task
    // that the list has again stays where the list has it, with its mark there. Past the maximum
    // the last tasks go, as a lowered maximum drops them.
    QString text;
    bool checked = false;
    int row = 0;
    for (int n = 0; n <= maximum; ++n) {
        if (!readTask(n, text, checked) || todo_.findLast(text) >= row)
            continue;
        todo_.insertTask(row++, text, checked);
    }
    while (todo_.rows() > maximum + 1)
        todo_.removeTask(todo_.rows() - 1);
}

ListStorage::Saved ListStorage::saveEntries(EntryList& list, const char* prefix,
                                            const store::SettingKey& maximumKey)
{
    // One transaction: a crash leaves the list as of the last completed save. A failed slot ends
    // the save, but what was written before it is kept, as with any stopped save.
    // Lists that were never read from the store are not saved over what it holds.
    if (storeUnread_)
        return Saved::Held;
    store::Hive& hive = settings_.store().userHive();
    store::HiveTransaction transaction(hive);
    // Another program holds the store, or it could not be opened: nothing is written now, the whole
    // list goes later.
    if (!transaction.active() && storeUnavailable())
        return Saved::Held;
    bool stored = true;
    const int rows = list.rows();
    for (int i = 0; i < rows && stored; ++i) {
        QString text = list.slot(i);
        if (cutToCharacters(text))
            list.setSlot(i, text);
        const QString name = section(prefix, i);
        stored = settings_.writeSetting(name, name, text);
    }
    if (stored) {
        const int top = maximum(maximumKey);
        for (int n = top; n >= rows && stored; --n) {
            const QString name = section(prefix, n);
            stored = settings_.writeSetting(name, name, QString());
        }
    }
    // Without a transaction (a store that has none) every write has already been kept.
    const bool inTransaction = transaction.active();
    const bool committed = transaction.commit() || !inTransaction;
    if (stored && committed)
        return Saved::Stored;
    return hive.busy() ? Saved::Held : Saved::Failed;
}

bool ListStorage::savesPending() const
{
    return pendingTodo_ || pendingClip_.due || pendingPad_.due || pendingDrop_ || storeUnread_ ||
           settings_.store().writesPending();
}

void ListStorage::setPendingNotice(std::function<void()> onPending)
{
    pendingNotice_ = onPending;
    settings_.store().setPendingNotice(std::move(onPending));
}

void ListStorage::keepPending(bool& pending)
{
    const bool first = !savesPending();
    pending = true;
    if (first && pendingNotice_)
        pendingNotice_();
}

void ListStorage::retryPendingSaves()
{
    // Every try waits for the lock a little; once one has met it, the next would only wait again.
    const store::Hive& hive = settings_.store().userHive();
    const auto metTheLock = [&hive](bool stillPending) { return stillPending && hive.busy(); };
    if (metTheLock(!settings_.store().retryPendingWrites()))
        return;
    if (storeUnread_ && !takeInStoredLists())
        return;
    if (pendingDrop_) {
        dropAboveMaxima();
        if (metTheLock(pendingDrop_))
            return;
    }
    // The order of every save of all three lists.
    if (pendingTodo_) {
        saveTodoList();
        if (metTheLock(pendingTodo_))
            return;
    }
    if (pendingClip_.due) {
        saveClipList(pendingClip_.tell);
        if (metTheLock(pendingClip_.due))
            return;
    }
    if (pendingPad_.due)
        savePadList(pendingPad_.tell);
}

bool ListStorage::finishPendingSaves(int waitMs)
{
    QElapsedTimer waited;
    waited.start();
    retryPendingSaves();
    // Only a lock that another program holds is worth waiting for; a store that could not be opened
    // had its last try.
    while (savesPending() && settings_.store().userHive().busy() && waited.elapsed() < waitMs) {
        QThread::msleep(kRetryPauseMs);
        retryPendingSaves();
    }
    return !savesPending();
}

bool ListStorage::storeUnavailable()
{
    const store::Hive& hive = settings_.store().userHive();
    // A store that could not be opened (any more) may hold lists that were never read.
    if (!hive.usable())
        keepPending(storeUnread_);
    return hive.busy() || !hive.usable();
}

bool ListStorage::overloadMessageDue() const
{
    // A store that could not be opened at all fails every save; that is no overload of the list,
    // and a message at every copied text would keep the user from working.
    return settings_.store().userHive().usable();
}

bool ListStorage::saveEntryList(EntryList& list, const char* prefix, const store::SettingKey& maximumKey,
                                PendingSave& pending, const char* listName, bool tellOverload)
{
    const Saved saved = saveEntries(list, prefix, maximumKey);
    if (saved == Saved::Held) {
        pending.tell = tellOverload;
        keepPending(pending.due);
        return false;
    }
    pending.due = false;
    if (saved == Saved::Stored)
        return true;
    if (tellOverload && overloadMessageDue())
        prompt_.ask(
            QStringLiteral("Sorry, but it seems that Lumarick has stored so many large Entries in the "
                           "%1 that it can't save them to registry. Please delete some of the large "
                           "Entries you don't need. Thank you for your understanding.")
                .arg(QLatin1String(listName)),
            Prompt::Icon::Critical, Prompt::Buttons::Ok,
            QStringLiteral("%1 Overload").arg(QLatin1String(listName)));
    return false;
}

bool ListStorage::savePadList(bool tellOverload)
{
    return saveEntryList(pad_, kPadPrefix, store::keys::padListMaximum, pendingPad_, "Pad-List",
                         tellOverload);
}

bool ListStorage::saveClipList(bool tellOverload)
{
    return saveEntryList(clip_, kClipPrefix, store::keys::clipListMaximum, pendingClip_, "Clip-List",
                         tellOverload);
}

void ListStorage::saveTodoList()
{
    store::Hive& hive = settings_.store().userHive();
    store::HiveTransaction transaction(hive);
    if (storeUnread_ || (!transaction.active() && storeUnavailable())) {
        keepPending(pendingTodo_);
        return;
    }
    pendingTodo_ = false;
    const int rows = todo_.rows();
    for (int i = 0; i < rows; ++i) {
        const QString name = section(kTodoPrefix, i);
        settings_.writeSetting(name, name, todo_.text(i));
        settings_.writeSetting(name, kCheck,
                               todo_.isChecked(i) ? QStringLiteral("True") : QStringLiteral("False"));
    }
    const int top = maximum(store::keys::todoListMaximum);
    for (int n = top; n >= rows; --n) {
        const QString name = section(kTodoPrefix, n);
        settings_.writeSetting(name, name, QString());
        settings_.writeSetting(name, kCheck, QString());
    }
    if (!transaction.commit() && hive.busy())
        keepPending(pendingTodo_);
}

void ListStorage::applyNewMaxima()
{
    const int pad = maximum(store::keys::padListMaximum);
    const int clip = maximum(store::keys::clipListMaximum);
    const int todo = maximum(store::keys::todoListMaximum);
    // A list whose save still waits for the store holds entries that the store does not have yet,
    // and lists that were never read from it are taken in when it opens: such a list is not read
    // back but keeps its rows up to the new maximum, as lowering a maximum keeps the lowest slots,
    // and its save goes on waiting. The others are loaded again from the store.
    const bool keepPad = pendingPad_.due || storeUnread_;
    const bool keepClip = pendingClip_.due || storeUnread_;
    const bool keepTodo = pendingTodo_ || storeUnread_;
    if (!keepPad)
        pad_.removeAll();
    if (!keepClip)
        clip_.removeAll();
    if (!keepTodo)
        todo_.removeAll();
    while (pad_.rows() > pad + 1)
        pad_.deleteEntry(pad_.rows() - 1);
    while (clip_.rows() > clip + 1)
        clip_.deleteEntry(clip_.rows() - 1);
    while (todo_.rows() > todo + 1)
        todo_.removeTask(todo_.rows() - 1);

    dropAboveMaxima();

    if (!keepPad)
        loadEntries(pad_, kPadPrefix, pad, 0);
    if (!keepClip)
        loadEntries(clip_, kClipPrefix, clip, 1);
    if (!keepTodo)
        loadTasks(todo);
}

void ListStorage::dropAboveMaxima()
{
    const struct {
        const char* prefix;
        const store::SettingKey& key;
        EntryList* table;
    } lists[] = {
        {kPadPrefix, store::keys::padListMaximum, &pad_},
        {kClipPrefix, store::keys::clipListMaximum, &clip_},
        {kTodoPrefix, store::keys::todoListMaximum, nullptr},
    };
    for (const auto& list : lists) {
        if (!list.table)
            continue;
        for (int n = EntryList::kSlots - 1; n > maximum(list.key); --n)
            list.table->clearSlot(n);
    }
    // While another program holds the store the sections are dropped later; trying each one now
    // would wait for the lock some 200 times.
    store::Hive& hive = settings_.store().userHive();
    store::HiveTransaction transaction(hive);
    if (!transaction.active() && storeUnavailable()) {
        keepPending(pendingDrop_);
        return;
    }
    pendingDrop_ = false;
    for (const auto& list : lists) {
        const int top = maximum(list.key);
        for (int n = EntryList::kSlots - 1; n > top; --n)
            settings_.deleteSection(section(list.prefix, n));
    }
    if (!transaction.commit() && hive.busy())
        keepPending(pendingDrop_);
}

} // namespace lumarick
