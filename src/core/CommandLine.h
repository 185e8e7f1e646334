#pragma once

#include <QString>
#include <QStringList>

namespace lumarick {

// Exit statuses of a command given on the command line.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1; // could not be done; one line on standard error says why
inline constexpr int kExitUsage = 2;  // the command line itself is wrong

// What the command line asks of the program. Without options it runs as the tray program; each
// option is a request to the running instance (or, where none runs, a stand-in for it).
struct CommandLine {
    enum class Action { Run, Show, Toggle, List, Print, Copy, Quit, Help, Version, Wrong };
    enum class ListName { Clip, Pad };

    Action action = Action::Run;
    int tab = -1; // Show: the tab to open (0 Clip … 4 ToDo), -1 for the current one
    ListName list = ListName::Clip;
    int entry = -1; // Print, Copy: the entry's number, counted from 0 (the newest)
    QString error;  // Wrong: one line saying what is wrong

    // `arguments` without the program's name. A first argument that is not one of ours (Qt's own
    // "-platform", "-display" …) leaves the program running as before, the toolkit taking it.
    static CommandLine parse(const QStringList& arguments);

    // kExitUsage for a wrong command line, kExitDone otherwise.
    int exitStatus() const { return action == Action::Wrong ? kExitUsage : kExitDone; }
};

// The highest entry number any list can have: the lists hold at most 101 entries.
inline constexpr int kHighestEntry = 100;

// "clip" or "pad", as the command line names the list.
QString listArgument(CommandLine::ListName list);

// The line that says an entry number is outside a list of `rows` entries, naming the valid range.
QString entryOutOfRangeText(CommandLine::ListName list, int entry, int rows);

// The --help text, ending with a line break.
QString usageText();

} // namespace lumarick
