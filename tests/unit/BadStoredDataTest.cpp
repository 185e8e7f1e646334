// Store files that other tools wrote: values of other types, huge values, malformed text, odd
// maxima and scattered sections. The program must load what makes sense, stay within its tables
// and its memory, and write back a store of its own form.
#include "ListsFixture.h"
#include "OtherWriter.h"
#include "core/EntryText.h"

#include <QStringDecoder>

namespace lumarick::test {
namespace {

class BadStoredDataTest : public ListsFixture {
protected:
    void SetUp() override { ASSERT_TRUE(other.exec("SELECT 1 FROM vals LIMIT 1")); }

    // The stored bytes of a value exactly, "<missing>" when there is none.
    std::string storedBytes(const std::string& section) const
    {
        const auto value = sqlite.queryValue(std::string(store::kProductKey) + "\\" + section, section);
        return value ? value->data : std::string("<missing>");
    }

    OtherWriter other{dir.file("Lumarick.sqlite3")};
};

bool isUtf8(const std::string& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    (void)decoded;
    return !decoder.hasError();
}

// What a whole read would give once cut: the standard the bounded read must meet.
QString cutWhole(const std::string& bytes)
{
    QString text = QString::fromStdString(bytes);
    cutToCharacters(text);
    return text;
}

TEST_F(BadStoredDataTest, ValuesOfAnotherTypeReadAsTheirTextOrAsMissing)
{
    const struct {
        const char* type;
        const char* data;
        const char* read;
    } cases[] = {
        {"1", "X'68656c6c6f'", "hello"},           // a blob, as the program writes
        {"1", "'hello'", "hello"},                 // text, as the sqlite3 shell stores it
        {"1", "42", "42"},                         // numbers read as their text
        {"1", "2.5", "2.5"},                       //
        {"1", "NULL", "<default>"},                // no data is an empty value
        {"1", "X''", "<default>"},                 //
        {"'1'", "'type as text'", "type as text"}, // a type written as text still names the type
        {"X'31'", "'type as a blob'", "type as a blob"},
        {"'abc'", "'x'", "<default>"},          // no type the program knows
        {"NULL", "'x'", "<default>"},           //
        {"3", "'binary'", "<default>"},         // REG_BINARY
        {"4294967297", "'wraps'", "<default>"}, // a type beyond 32 bits must not wrap round to 1
        {"4", "X'2A000000'", "42"},             // a 32-bit number
        {"4", "'abc'", "<default>"},            // a "number" of the wrong size
        {"4", "X'2A00000000'", "<default>"},    //
        {"1", "X'616200'", "ab"},               // a terminating NUL is dropped
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(other.put("Intern", "Probe", c.type, c.data)) << c.type << " " << c.data;
        EXPECT_EQ(store.readSetting("Intern", "Probe", "<default>"), c.read) << c.type << " " << c.data;
        // Reading only the start of a value gives the same for values that fit.
        EXPECT_EQ(store.readSetting("Intern", "Probe", "<default>", 64), c.read) << c.type << " " << c.data;
    }
}

TEST_F(BadStoredDataTest, ListMaximaOfAnyFormStayWithinTheTables)
{
    const struct {
        const char* data;
        int maximum;
    } cases[] = {
        {"'abc'", 0},        {"'-5'", 0},          {"-5", 0},
        {"'-1e999'", 0},     {"'nan'", 0},         {"'1e999'", 0},
        {"'inf'", 0},        {"'1e308'", 100},     {"'99999999999999999999'", 100},
        {"2147483648", 100}, {"50", 50},           {"7.9", 7},
        {"X'3130'", 10},     {"' 12 apples'", 12}, {"'&H10'", 16},
        {"NULL", 24},        {"X''", 24},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(other.put("Intern", "ClipEntriesMax", "1", c.data)) << c.data;
        EXPECT_EQ(storage.maximum(store::keys::clipListMaximum), c.maximum) << c.data;
    }

    // The largest maximum loads the whole table and no more, and the list can still take entries.
    for (int n = 0; n <= 105; ++n)
        writeEntry("ClipEntry", n, QStringLiteral("c%1").arg(n));
    ASSERT_TRUE(other.put("Intern", "ClipEntriesMax", "1", "'1e308'"));
    storage.loadLists();
    ASSERT_EQ(clip.rows(), EntryList::kSlots);
    EXPECT_EQ(clip.slot(100), QStringLiteral("c100"));
    EXPECT_TRUE(storage.saveClipList());
    EXPECT_EQ(storedBytes("ClipEntry105"), "c105") << "slots beyond the table are never written";
}

TEST_F(BadStoredDataTest, SectionsWithGapsUpTo10000LoadInOrderAndTheNextSaveClosesTheGaps)
{
    for (int n : {0, 3, 24, 99, 100, 101, 10000})
        writeEntry("ClipEntry", n, QStringLiteral("c%1").arg(n));

    write(QStringLiteral("Intern"), QStringLiteral("ClipEntriesMax"), QStringLiteral("10000"));
    storage.loadLists();
    EXPECT_EQ(rowsOf(clip), QStringList({"c0", "c3", "c24", "c99", "c100"}));

    clip.removeAll();
    write(QStringLiteral("Intern"), QStringLiteral("ClipEntriesMax"), QStringLiteral("24"));
    storage.loadLists();
    EXPECT_EQ(rowsOf(clip), QStringList({"c0", "c3", "c24"}));
    ASSERT_TRUE(storage.saveClipList());
    EXPECT_EQ(storedBytes("ClipEntry1"), "c3");
    EXPECT_EQ(storedBytes("ClipEntry2"), "c24");
    EXPECT_EQ(storedBytes("ClipEntry3"), "");
    EXPECT_EQ(storedBytes("ClipEntry24"), "");
    EXPECT_EQ(storedBytes("ClipEntry99"), "c99") << "above the maximum nothing is written";

    // New maxima drop the sections of the table above them; what lies beyond it is never read.
    storage.dropAboveMaxima();
    EXPECT_EQ(storedBytes("ClipEntry99"), "<missing>");
    EXPECT_EQ(storedBytes("ClipEntry100"), "<missing>");
    clip.removeAll();
    storage.loadLists();
    EXPECT_EQ(rowsOf(clip), QStringList({"c0", "c3", "c24"}));
}

TEST_F(BadStoredDataTest, MalformedTextAndNulsLoadAsCharactersAndAreStoredBackAsUtf8)
{
    const struct {
        const char* data;
        const char16_t* loaded; // nullptr: skipped as empty
        int length;
    } cases[] = {
        {"X'61FF62'", u"a\uFFFDb", 3},           // a byte that starts no character
        {"X'610062'", u"a\0b", 3},               // a NUL inside
        {"X'00'", nullptr, 0},                   // only a terminator: an empty slot
        {"X'0000'", u"\0", 1},                   // a NUL before the terminator stays
        {"X'C0AF'", u"\uFFFD\uFFFD", 2},         // an overlong form of "/"
        {"X'EDA080'", u"\uFFFD\uFFFD\uFFFD", 3}, // a surrogate in UTF-8
        {"X'F09F98'", u"\uFFFD\uFFFD\uFFFD", 3}, // a character cut short at the end
        {"'plain'", u"plain", 5},
    };
    QStringList expected;
    int n = 1;
    for (const auto& c : cases) {
        const std::string section = "ClipEntry" + std::to_string(n++);
        ASSERT_TRUE(other.put(section, section, "1", c.data)) << c.data;
        if (c.loaded)
            expected << QString::fromUtf16(c.loaded, c.length);
    }
    expected.prepend(QString());
    storage.loadLists();
    EXPECT_EQ(rowsOf(clip), expected);

    ASSERT_TRUE(storage.saveClipList());
    for (int slot = 0; slot <= 24; ++slot) {
        const std::string bytes = storedBytes("ClipEntry" + std::to_string(slot));
        EXPECT_TRUE(isUtf8(bytes)) << slot;
    }
    clip.removeAll();
    storage.loadLists();
    EXPECT_EQ(rowsOf(clip), expected) << "what was stored back loads the same";
}

TEST_F(BadStoredDataTest, ReadingOnlyTheStartOfAnEntryCutsItAsAWholeReadWould)
{
    const std::string clef = "\xF0\x9D\x84\x9E"; // one character, four bytes
    std::string fourByteText;
    for (int i = 0; i < kMaxEntryLength + 5; ++i)
        fourByteText += clef;
    std::string cutInsideAtTheLimit;
    for (int i = 0; i < kMaxEntryLength - 1; ++i)
        cutInsideAtTheLimit += clef;
    cutInsideAtTheLimit += "\xE2\x82"
                           "Axyz"; // malformed where the last character begins
    const std::string texts[] = {
        fourByteText,
        cutInsideAtTheLimit,
        std::string(kMaxEntryBytes + 10, '\xFF'),
        std::string(kMaxEntryBytes - 1, 'a') + clef + "tail", // a character across the byte limit
        std::string(70000, 'a'),
        std::string(kMaxEntryLength, 'e'), // exactly the limit: whole
    };
    int n = 0;
    for (const std::string& text : texts) {
        const std::string section = "PermEntry" + std::to_string(n++);
        const std::string hex = QByteArray::fromStdString(text).toHex().toStdString();
        ASSERT_TRUE(other.put(section, section, "1", "X'" + hex + "'"));
    }
    storage.loadLists();
    ASSERT_EQ(pad.rows(), static_cast<int>(std::size(texts)));
    for (int i = 0; i < pad.rows(); ++i) {
        EXPECT_EQ(pad.slot(i), cutWhole(texts[i])) << i;
        EXPECT_LE(characterCount(pad.slot(i)), kMaxEntryLength) << i;
    }
}

TEST_F(BadStoredDataTest, AHugeEntryIsLoadedCutWithoutPassingThroughMemoryWhole)
{
    // 1 MB of one-, three- and four-byte characters at the start of 100 MB.
    std::string start;
    while (start.size() < 1000000)
        start += "ab\xE2\x82\xAC\xF0\x9F\x98\x80 ";
    ASSERT_TRUE(other.putLarge("ClipEntry0", 100'000'000, start));
    ASSERT_TRUE(other.putLarge("ToDoEntry0", 10'000'000, start));

    sqlite3_memory_highwater(1);
    storage.loadLists();
    // SQLite's own allocations while loading: a whole read would take the value's size at once.
    EXPECT_LT(sqlite3_memory_highwater(0), 8 * 1024 * 1024);

    ASSERT_GE(clip.rows(), 1);
    EXPECT_EQ(clip.slot(0), cutWhole(start));
    EXPECT_EQ(characterCount(clip.slot(0)), kMaxEntryLength);
    ASSERT_EQ(todo.rows(), 1);
    EXPECT_EQ(todo.text(0), cutWhole(start));

    // The next save stores the cut text in place of the huge one.
    ASSERT_TRUE(storage.saveClipList());
    EXPECT_EQ(QString::fromStdString(storedBytes("ClipEntry0")), cutWhole(start));
}

TEST_F(BadStoredDataTest, HugeSettingsAreReadCutWithoutPassingThroughMemoryWhole)
{
    const std::string start = "a message that goes on and on ";
    ASSERT_TRUE(other.putLarge("MessageEntry", 100'000'000, start));
    ASSERT_TRUE(other.put("CalcEntry", "M1", "1", "zeroblob(20000000)"));
    ASSERT_TRUE(other.put("ToDoEntry0", "ToDoEntry0", "1", "'task'"));
    ASSERT_TRUE(other.put("ToDoEntry0", "Check", "1", "zeroblob(20000000)"));

    sqlite3_memory_highwater(1);
    const QString message = settings.readSetting(store::keys::timerMessage);
    const QString memory = settings.readSetting(store::keys::calcMemory);
    storage.loadLists();
    EXPECT_LT(sqlite3_memory_highwater(0), 8 * 1024 * 1024);

    EXPECT_TRUE(message.startsWith(QString::fromStdString(start)));
    EXPECT_LE(static_cast<std::size_t>(message.toUtf8().size()), store::kMaxSettingBytes);
    EXPECT_LE(static_cast<std::size_t>(memory.size()), store::kMaxSettingBytes);
    ASSERT_EQ(todo.rows(), 1);
    EXPECT_FALSE(todo.isChecked(0)) << "a mark that is no \"True\" leaves the task open";
}

} // namespace
} // namespace lumarick::test
