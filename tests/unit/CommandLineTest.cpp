#include "core/CommandLine.h"

#include "core/ListingLine.h"

#include <gtest/gtest.h>

namespace lumarick {

namespace {

using Action = CommandLine::Action;
using ListName = CommandLine::ListName;

QStringList words(const char* line)
{
    return QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

TEST(CommandLine, GoodCommandLines)
{
    struct Case {
        const char* line;
        Action action;
        int tab;
        ListName list;
        int entry;
    } cases[] = {
        {"", Action::Run, -1, ListName::Clip, -1},
        // The toolkit's own options keep the program starting as it always did.
        {"-platform xcb", Action::Run, -1, ListName::Clip, -1},
        {"--show", Action::Show, -1, ListName::Clip, -1},
        {"--show clip", Action::Show, 0, ListName::Clip, -1},
        {"--show calc", Action::Show, 2, ListName::Clip, -1},
        {"--show todo", Action::Show, 4, ListName::Clip, -1},
        {"--toggle", Action::Toggle, -1, ListName::Clip, -1},
        {"--list", Action::List, -1, ListName::Clip, -1},
        {"--list pad", Action::List, -1, ListName::Pad, -1},
        // What --list printed first on a line is what --copy takes: clip when no list is named.
        {"--copy 0", Action::Copy, -1, ListName::Clip, 0},
        {"--copy clip 2", Action::Copy, -1, ListName::Clip, 2},
        {"--copy pad 100", Action::Copy, -1, ListName::Pad, 100},
        {"--print 007", Action::Print, -1, ListName::Clip, 7},
        {"--print pad 3", Action::Print, -1, ListName::Pad, 3},
        {"--quit", Action::Quit, -1, ListName::Clip, -1},
        {"--help", Action::Help, -1, ListName::Clip, -1},
        {"-h", Action::Help, -1, ListName::Clip, -1},
        {"--version", Action::Version, -1, ListName::Clip, -1},
    };
    for (const Case& c : cases) {
        const CommandLine parsed = CommandLine::parse(words(c.line));
        EXPECT_EQ(parsed.action, c.action) << c.line << ": " << parsed.error.toStdString();
        EXPECT_EQ(parsed.tab, c.tab) << c.line;
        EXPECT_EQ(parsed.list, c.list) << c.line;
        EXPECT_EQ(parsed.entry, c.entry) << c.line;
        EXPECT_EQ(parsed.exitStatus(), kExitDone) << c.line;
    }
}

TEST(CommandLine, WrongCommandLinesAreUsageErrorsThatSayWhy)
{
    struct Case {
        const char* line;
        const char* says;
    } cases[] = {
        {"--shwo", "unknown option '--shwo'"},
        {"show", "unknown option 'show'"},
        {"--show games", "unknown tab 'games'"},
        {"--show clip pad", "too many arguments for --show"},
        {"--toggle calc", "too many arguments for --toggle"},
        {"--list todo", "unknown list 'todo'"},
        {"--list clip pad", "too many arguments"},
        {"--copy", "takes an entry number"},
        {"--copy clip", "'clip' is not an entry number (0 to 100)"},
        {"--copy todo 1", "unknown list 'todo'"},
        {"--copy -1", "'-1' is not an entry number"},
        {"--copy +1", "'+1' is not an entry number"},
        {"--copy 1x", "'1x' is not an entry number"},
        {"--print 101", "entry 101 is out of range: entry numbers run from 0 to 100"},
        {"--print 99999999999", "not an entry number"},
        {"--print clip 1 2", "takes an entry number"},
        {"--quit now", "--quit takes no arguments"},
        {"--version --help", "--version takes no arguments"},
    };
    for (const Case& c : cases) {
        const CommandLine parsed = CommandLine::parse(words(c.line));
        EXPECT_EQ(parsed.action, Action::Wrong) << c.line;
        EXPECT_EQ(parsed.exitStatus(), kExitUsage) << c.line;
        EXPECT_TRUE(parsed.error.contains(QString::fromUtf8(c.says)))
            << c.line << ": " << parsed.error.toStdString();
        EXPECT_FALSE(parsed.error.contains(QLatin1Char('\n'))) << c.line;
    }
}

TEST(CommandLine, AnEntryBeyondTheListNamesTheValidRange)
{
    EXPECT_EQ(entryOutOfRangeText(ListName::Clip, 7, 3),
              "entry 7 is out of range: the Clip-List has entries 0 to 2");
    EXPECT_EQ(entryOutOfRangeText(ListName::Pad, 0, 0), "entry 0 is out of range: the Pad-List is empty");
}

TEST(ListingLine, OneLinePerEntryWithVisibleMarksAndACut)
{
    struct Case {
        int entry;
        QString text;
        QString line;
    } cases[] = {
        {0, QStringLiteral("plain"), QStringLiteral("0\tplain")},
        {12, QString(), QStringLiteral("12\t")},
        {1, QStringLiteral("a\nb\r\nc\rd"), QStringLiteral("1\ta\u21B5b\u21B5c\u21B5d")},
        {2, QStringLiteral("a\tb"), QStringLiteral("2\ta\u21E5b")},
        {3, QStringLiteral("x\u2029y\u0007z"), QStringLiteral("3\tx\u21B5y\u00B7z")},
        {4, QStringLiteral("evil\u202Etxt.exe"), QStringLiteral("4\tevil<U+202E>txt.exe")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(listingLine(c.entry, c.text), c.line) << c.text.toStdString();

    // Cut after 100 characters, counting a character outside the basic plane once.
    const QString smile = QString::fromUcs4(U"\U0001F600");
    QString longText;
    for (int i = 0; i < 150; ++i)
        longText += smile;
    const QString line = listingLine(5, longText);
    EXPECT_EQ(line, QStringLiteral("5\t") + longText.left(200) + QChar(0x2026));
    EXPECT_EQ(listingLine(5, longText.left(200)), QStringLiteral("5\t") + longText.left(200));
}

} // namespace lumarick
