/*
 * Turns the argument list into a single CommandLine value and words the texts that go with it.
 * parse() picks the action from the first argument alone, then leaves the remaining words to
 * parseShow(), parseList() or parseEntry(). A mistake is returned as a value too, built by
 * wrong(), so nothing here prints or exits; the caller acts on the action and its exitStatus().
 */
#include "core/CommandLine.h"

#include <array>

namespace lumarick {

namespace {

using Action = CommandLine::Action;
using ListName = CommandLine::ListName;

// A name's position is the number stored in CommandLine::tab, so the order matters. parseShow()'s
// error text and usageText() repeat these names by hand and have to change with them.
const std::array<const char*, 5> kTabNames = {"clip", "pad", "calc", "timer", "todo"};

CommandLine wrong(const QString& error)
{
    CommandLine line;
    line.action = Action::Wrong;
    line.error = error;
    return line;
}

// The match is exact, so "Clip" is not found. The -1 for an unknown name is also CommandLine's
// value for the current tab, which is why parseShow() tests it before returning the line.
int tabNumber(const QString& name)
{
    for (int i = 0; i < static_cast<int>(kTabNames.size()); ++i)
        if (name == QLatin1String(kTabNames[i]))
            return i;
    return -1;
}

// Writes `list` only on a match, so the caller's default, Clip, survives a word that isn't a list
// name.
bool isListName(const QString& word, ListName& list)
{
    if (word == QLatin1String("clip"))
        list = ListName::Clip;
    else if (word == QLatin1String("pad"))
        list = ListName::Pad;
    else
        return false;
    return true;
}

// Plain decimal digits only: "+1", " 1" or "0x1" from a script are more likely a mistake than meant.
bool readEntryNumber(const QString& word, int& entry, QString& error)
{
    // Nine digits always fit an int, so toInt() below can't overflow. Leading zeros count towards
    // the nine: "007" is 7, but ten digits are refused whatever their value.
    bool digits = !word.isEmpty() && word.size() <= 9;
    // Compared with the ASCII range because QChar::isDigit() would also accept the digits of other
    // scripts.
    for (const QChar c : word)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!digits) {
        error = QStringLiteral("'%1' is not an entry number (0 to %2)").arg(word).arg(kHighestEntry);
        return false;
    }
    entry = word.toInt();
    // Only the fixed ceiling is checked, so "101" fails here. A number beyond a shorter list's end
    // passes, and entryOutOfRangeText() has the words for that.
    if (entry > kHighestEntry) {
        error = QStringLiteral("entry %1 is out of range: entry numbers run from 0 to %2")
                    .arg(entry)
                    .arg(kHighestEntry);
        return false;
    }
    return true;
}

CommandLine parseShow(Action action, const QStringList& rest)
{
    CommandLine line;
    line.action = action;
    if (rest.isEmpty())
        return line;
    // Only --show takes a tab; "--toggle clip" drops through to the "too many arguments" answer.
    if (action == Action::Show && rest.size() == 1) {
        line.tab = tabNumber(rest.first());
        if (line.tab >= 0)
            return line;
        return wrong(QStringLiteral("unknown tab '%1' (clip, pad, calc, timer or todo)").arg(rest.first()));
    }
    return wrong(
        QStringLiteral("too many arguments for %1").arg(action == Action::Show ? "--show" : "--toggle"));
}

CommandLine parseList(const QStringList& rest)
{
    CommandLine line;
    line.action = Action::List;
    if (rest.isEmpty())
        return line;
    if (rest.size() == 1 && isListName(rest.first(), line.list))
        return line;
    if (rest.size() == 1)
        return wrong(QStringLiteral("unknown list '%1' (clip or pad)").arg(rest.first()));
    return wrong(QStringLiteral("too many arguments for --list"));
}

// --print and --copy: an optional list name, then the entry's number.
CommandLine parseEntry(Action action, const QString& option, const QStringList& rest)
{
    CommandLine line;
    line.action = action;
    QStringList words = rest;
    // Two words must be a list name and a number: "pad 3" sets Pad and leaves "3". A single word
    // is always read as the number, so "--print pad" is answered with "'pad' is not an entry
    // number".
    if (words.size() == 2) {
        if (!isListName(words.first(), line.list))
            return wrong(QStringLiteral("unknown list '%1' (clip or pad)").arg(words.first()));
        words.removeFirst();
    }
    // Reached with no word at all or with three and more, since the two-word form has been reduced
    // to one by now.
    if (words.size() != 1)
        return wrong(QStringLiteral("%1 takes an entry number, optionally after clip or pad").arg(option));
    QString error;
    if (!readEntryNumber(words.first(), line.entry, error))
        return wrong(error);
    return line;
}

} // namespace

CommandLine CommandLine::parse(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return {};
    const QString& option = arguments.first();
    const QStringList rest = arguments.mid(1);
    // Options without arguments return inside their branch only when alone. Otherwise they leave
    // the chain for the last return, so "--quit now" yields "--quit takes no arguments".
    const bool alone = rest.isEmpty();
    if (option == QLatin1String("--help") || option == QLatin1String("-h")) {
        if (alone) {
            CommandLine line;
            line.action = Action::Help;
            return line;
        }
    } else if (option == QLatin1String("--version")) {
        if (alone) {
            CommandLine line;
            line.action = Action::Version;
            return line;
        }
    } else if (option == QLatin1String("--quit")) {
        if (alone) {
            CommandLine line;
            line.action = Action::Quit;
            return line;
        }
    } else if (option == QLatin1String("--show")) {
        return parseShow(Action::Show, rest);
    } else if (option == QLatin1String("--toggle")) {
        return parseShow(Action::Toggle, rest);
    } else if (option == QLatin1String("--list")) {
        return parseList(rest);
    } else if (option == QLatin1String("--print")) {
        return parseEntry(Action::Print, option, rest);
    } else if (option == QLatin1String("--copy")) {
        return parseEntry(Action::Copy, option, rest);
    } else if (option.startsWith(QLatin1String("--")) || !option.startsWith(QLatin1Char('-'))) {
        // Takes unknown double-dash options and bare words such as "show". What is left for the
        // branch below starts with a single dash, and the words after it are not looked at.
        return wrong(QStringLiteral("unknown option '%1'").arg(option));
    } else {
        // The toolkit's own options (-platform, -display, -style …).
        return {};
    }
    return wrong(QStringLiteral("%1 takes no arguments").arg(option));
}

// The reverse of isListName(): the word returned here is read back as the same list.
QString listArgument(CommandLine::ListName list)
{
    return list == ListName::Pad ? QStringLiteral("pad") : QStringLiteral("clip");
}

QString entryOutOfRangeText(CommandLine::ListName list, int entry, int rows)
{
    const QString name = list == ListName::Pad ? QStringLiteral("Pad-List") : QStringLiteral("Clip-List");
    // An empty list needs its own text, as the range below would read "0 to -1". With 3 rows it
    // reads "0 to 2".
    if (rows <= 0)
        return QStringLiteral("entry %1 is out of range: the %2 is empty").arg(entry).arg(name);
    return QStringLiteral("entry %1 is out of range: the %2 has entries 0 to %3")
        .arg(entry)
        .arg(name)
        .arg(rows - 1);
}

// Written by hand, so a change to the options in parse(), the tab names or the kExit constants has
// to be repeated here.
QString usageText()
{
    return QStringLiteral(
        "Usage: lumarick [OPTION]\n"
        "Without an option, starts Lumarick in the tray. An option is passed to the running\n"
        "Lumarick over the session bus.\n"
        "\n"
        "  --show [clip|pad|calc|timer|todo]  show the window (on that tab) with the keyboard focus;\n"
        "                                     starts Lumarick when it does not run\n"
        "  --toggle                           minimise the window when it is shown and active,\n"
        "                                     otherwise as --show\n"
        "  --list [clip|pad]                  print the list, newest first: N<TAB>text, one line each\n"
        "  --print [clip|pad] N               print entry N whole, as it is\n"
        "  --copy [clip|pad] N                put entry N on the clipboard, as a double click on it\n"
        "  --quit                             end Lumarick, storing everything\n"
        "  --help                             show this help\n"
        "  --version                          show the version\n"
        "\n"
        "Entries are numbered from 0, the newest (for the Clip-List, the current clipboard entry).\n"
        "The list is clip when none is named.\n"
        "\n"
        "Exit status: 0 done, 1 could not be done, 2 wrong command line.\n");
}

} // namespace lumarick
