/*
 * Carries out a command line that is already parsed: runRemoteCommand looks for a running instance
 * over the bus and sends it the request or, for the list actions alone, falls back to reading the
 * store file. Both routes to the lists end in printEntries, so the output has the same form
 * whether or not an instance runs. Results go to stdout and complaints to stderr, which keeps
 * piped output free of messages. Show and toggle return -1 when no instance runs: not an exit
 * status, but word to the caller that nobody took the request.
 */
#include "shell/RemoteCommand.h"

#include "core/BuildInfo.h"
#include "core/ListingLine.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "lists/EntryList.h"
#include "lists/ListStorage.h"
#include "lists/TodoList.h"
#include "platform/RemoteClient.h"
#include "store/SettingsStore.h"
#include "store/SqliteReader.h"
#include "store/StorePaths.h"

#include <cstdio>

namespace lumarick {

namespace {

using Action = CommandLine::Action;

int fail(int status, const QString& why)
{
    std::fprintf(stderr, "lumarick: %s\n", why.toUtf8().constData());
    return status;
}

void writeOut(const QByteArray& bytes)
{
    // Written by length, not as a format string, so a percent sign or a zero byte in an entry
    // comes out unchanged.
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
}

// Only saves ask anything, and the lists are only read here.
class ReadOnlyPrompt : public Prompt {
public:
    Answer ask(const QString&, Icon, Buttons, const QString&) override { return Answer::Ok; }
};

// The lists as the store holds them, read as the program reads them at start, without writing a
// byte: for --list and --print while no instance runs.
QByteArrayList storedEntries(CommandLine::ListName list)
{
    store::SqliteReader reader(store::defaultStoreFile());
    // The running program passes its auto-start hive and its own path here; this reading does
    // without both.
    store::SettingsStore store(reader, nullptr, std::string());
    Settings settings(store);
    EntryList pad;
    EntryList clip;
    TodoList todo;
    ReadOnlyPrompt prompt;
    ListStorage storage(settings, pad, clip, todo, prompt);
    storage.loadLists();
    const EntryList& entries = list == CommandLine::ListName::Pad ? pad : clip;
    QByteArrayList texts;
    for (int row = 0; row < entries.rows(); ++row)
        texts.append(entries.slot(row).toUtf8());
    return texts;
}

int printEntries(const CommandLine& line, const QByteArrayList& texts)
{
    if (line.action == Action::List) {
        QByteArray out;
        for (int i = 0; i < texts.size(); ++i)
            out += listingLine(i, QString::fromUtf8(texts[i])).toUtf8() + '\n';
        writeOut(out);
        return kExitDone;
    }
    // Entries count from 0: with three texts 0 to 2 pass and 3 is refused, and an empty list
    // refuses even 0.
    if (line.entry >= texts.size())
        return fail(kExitUsage, entryOutOfRangeText(line.list, line.entry, static_cast<int>(texts.size())));
    // No newline is added, unlike in the listing, so the output holds the entry's bytes alone.
    writeOut(texts[line.entry]);
    return kExitDone;
}

int showOrToggle(RemoteClient& client, const CommandLine& line)
{
    QVariantList parameter;
    // Indexed by the tab number, so the order matters: tab 2 sends "calc". A negative tab leaves
    // the parameter list empty and the request names no tab.
    const char* const tabs[] = {"clip", "pad", "calc", "timer", "todo"};
    if (line.tab >= 0)
        parameter.append(QString::fromLatin1(tabs[line.tab]));
    QString error;
    if (!client.activateAction(line.action == Action::Toggle ? QStringLiteral("toggle")
                                                             : QStringLiteral("show"),
                               parameter, &error))
        return fail(kExitFailed, error);
    return kExitDone;
}

int copy(RemoteClient& client, const CommandLine& line)
{
    QString refusal;
    QString error;
    // A failed call and a refusal are told apart: the first ends with kExitFailed, while a call
    // that went through but brought back a refusal text counts as a usage error.
    if (!client.copy(listArgument(line.list), line.entry, &refusal, &error))
        return fail(kExitFailed, error);
    if (!refusal.isEmpty())
        return fail(kExitUsage, refusal);
    return kExitDone;
}

int quit(RemoteClient& client)
{
    QString error;
    if (!client.activateAction(QStringLiteral("quit"), {}, &error))
        return fail(kExitFailed, error);
    // An accepted request does not yet mean that the program has ended, so success is reported
    // only once the instance is gone, within 30000 ms.
    if (!client.waitUntilGone(30000))
        return fail(kExitFailed, QStringLiteral("Lumarick was asked to end but still runs after 30 s"));
    return kExitDone;
}

} // namespace

int printHelpOrVersion(const CommandLine& line)
{
    if (line.action == Action::Help)
        writeOut(usageText().toUtf8());
    else
        writeOut(QStringLiteral("lumarick %1.%2.%3\n")
                     .arg(build::kVersionMajor)
                     .arg(build::kVersionMinor)
                     .arg(build::kVersionRev)
                     .toUtf8());
    return kExitDone;
}

int runRemoteCommand(const CommandLine& line)
{
    RemoteClient client;
    // Checked before every action, so listing and printing also fail without a bus, although the
    // store file needs none: whether an instance runs could not be told.
    if (!client.busConnected())
        return fail(kExitFailed, client.busError());
    const bool running = client.instanceRunning();
    switch (line.action) {
    case Action::Show:
    case Action::Toggle:
        return running ? showOrToggle(client, line) : -1;
    case Action::List:
    case Action::Print: {
        if (!running)
            return printEntries(line, storedEntries(line.list));
        QByteArrayList texts;
        QString error;
        if (!client.entries(listArgument(line.list), &texts, &error))
            return fail(kExitFailed, error);
        return printEntries(line, texts);
    }
    case Action::Copy:
        if (!running)
            return fail(kExitFailed,
                        QStringLiteral("Lumarick does not run, so nobody would own the clipboard"));
        return copy(client, line);
    case Action::Quit:
        if (!running)
            return fail(kExitFailed, QStringLiteral("Lumarick does not run"));
        return quit(client);
    // Help lands here too if it is passed in; printHelpOrVersion answers it without a bus.
    default:
        return fail(kExitUsage, QStringLiteral("nothing to send"));
    }
}

} // namespace lumarick
