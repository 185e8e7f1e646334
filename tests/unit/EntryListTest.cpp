#include "lists/EntryList.h"

#include "core/EntryText.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QMimeData>
#include <gtest/gtest.h>
#include <memory>

using lumarick::characterCount;
using lumarick::cutToCharacters;
using lumarick::EntryList;

namespace {

class EntryListTest : public ::testing::Test {
protected:
    EntryListTest() : tester(&list), selection(&list)
    {
        for (const char* text : {"A", "B", "C", "D", "E"})
            list.addEntry(QLatin1String(text), list.rows());
    }
    QString rows() const
    {
        QStringList texts;
        for (int i = 0; i < list.rows(); ++i)
            texts << list.slot(i) + (selection.isRowSelected(i) ? QStringLiteral("*") : QString());
        return texts.join(QLatin1Char(' '));
    }
    void select(std::initializer_list<int> rowsToSelect)
    {
        for (int row : rowsToSelect)
            selection.select(list.index(row), QItemSelectionModel::Select);
    }

    EntryList list;
    QAbstractItemModelTester tester;
    QItemSelectionModel selection;
};

TEST_F(EntryListTest, SelectedMarksMoveWithTheirRows)
{
    select({1, 3});
    list.addEntry(QStringLiteral("X"), 2);
    EXPECT_EQ(rows(), QStringLiteral("A B* X C D* E"));
    list.addEntry(QStringLiteral("Y"), 0);
    EXPECT_EQ(rows(), QStringLiteral("Y A B* X C D* E"));
    list.deleteEntry(2);
    EXPECT_EQ(rows(), QStringLiteral("Y A X C D* E"));
    list.deleteEntry(0);
    EXPECT_EQ(rows(), QStringLiteral("A X C D* E"));
    list.addEntry(QStringLiteral("Z"), list.rows());
    EXPECT_EQ(rows(), QStringLiteral("A X C D* E Z"));
}

TEST_F(EntryListTest, SlotsFollowTheRowsAndFreeSlotsAreEmpty)
{
    list.deleteEntry(1);
    EXPECT_EQ(list.rows(), 4);
    EXPECT_EQ(list.slot(1), QStringLiteral("C"));
    EXPECT_EQ(list.slot(4), QString());
    EXPECT_EQ(list.slot(100), QString());
    EXPECT_EQ(list.slot(101), QString());
    EXPECT_EQ(list.slot(-1), QString());
}

TEST_F(EntryListTest, ReplacingTheTopDropsItsMarkOnly)
{
    select({0, 2});
    list.replaceTop(QStringLiteral("T"));
    EXPECT_EQ(rows(), QStringLiteral("T B C* D E"));
    EntryList empty;
    empty.replaceTop(QString());
    EXPECT_EQ(empty.rows(), 1);
    EXPECT_EQ(empty.slot(0), QString());
}

TEST_F(EntryListTest, FindLastLooksFromTheGivenRowAndTakesTheLastMatch)
{
    list.addEntry(QStringLiteral("C"), 1);
    EXPECT_EQ(list.findLast(QStringLiteral("C")), 3);
    EXPECT_EQ(list.findLast(QStringLiteral("A"), 1), -1);
    EXPECT_EQ(list.findLast(QStringLiteral("a")), -1);
    EXPECT_EQ(list.findLast(QStringLiteral("A")), 0);
}

TEST_F(EntryListTest, TheTableHoldsAtMost101Rows)
{
    while (list.rows() < EntryList::kSlots)
        list.addEntry(QString::number(list.rows()), 0);
    list.addEntry(QStringLiteral("one too many"), 0);
    EXPECT_EQ(list.rows(), EntryList::kSlots);
    EXPECT_EQ(list.findLast(QStringLiteral("one too many")), -1);
}

TEST_F(EntryListTest, ARowShowsOneLineButDragsTheWholeEntry)
{
    const QString entry =
        QString::fromUtf16(u"first line\r\nsecond\tline\0end", 27) + QString(1000, QLatin1Char('x'));
    list.addEntry(entry, 0);
    const QString shown = list.data(list.index(0)).toString();
    EXPECT_FALSE(shown.contains(QLatin1Char('\n')));
    EXPECT_FALSE(shown.contains(QChar(0)));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("first line  second line end")));
    EXPECT_LT(shown.size(), entry.size());

    std::unique_ptr<QMimeData> dragged(list.mimeData({list.index(0)}));
    ASSERT_TRUE(dragged);
    EXPECT_EQ(dragged->text(), entry);
}

TEST_F(EntryListTest, ARowShowsTheCharactersThatTurnTheWritingDirection)
{
    const struct {
        const char16_t* entry;
        const char* shown;
    } cases[] = {
        {u"invoice-\u202Efdp.exe", "invoice-<U+202E>fdp.exe"},
        {u"a\u2066b\u2069c", "a<U+2066>b<U+2069>c"},
        {u"\u200Eleft\u200Fright\u061C", "<U+200E>left<U+200F>right<U+061C>"},
        {u"\u202A\u202B\u202C\u202D", "<U+202A><U+202B><U+202C><U+202D>"},
        {u"\u05E9\u05DC\u05D5\u05DD plain",
         "\u05E9\u05DC\u05D5\u05DD plain"}, // letters of a right-to-left script stay
    };
    for (const auto& c : cases) {
        const QString entry = QString::fromUtf16(c.entry);
        list.addEntry(entry, 0);
        EXPECT_EQ(list.data(list.index(0)).toString(), QString::fromUtf8(c.shown)) << c.shown;
        std::unique_ptr<QMimeData> dragged(list.mimeData({list.index(0)}));
        ASSERT_TRUE(dragged);
        EXPECT_EQ(dragged->text(), entry);
        EXPECT_EQ(list.slot(0), entry);
    }
}

TEST(EntryText, ACharacterIsACodePoint)
{
    const QString clef = QString::fromUcs4(U"\U0001D11E");
    EXPECT_EQ(characterCount(clef + clef + QStringLiteral("ab")), 4);

    // A text of 16362 characters outside the basic plane is 32724 UTF-16 units and is not cut.
    QString wide;
    for (int i = 0; i < 16362; ++i)
        wide += clef;
    QString kept = wide;
    EXPECT_FALSE(cutToCharacters(kept));
    EXPECT_EQ(kept, wide);

    // One more character is cut, and never between the halves of a character.
    QString longer = QStringLiteral("a") + wide;
    EXPECT_TRUE(cutToCharacters(longer));
    EXPECT_EQ(characterCount(longer), 16362);
    EXPECT_TRUE(longer.back().isHighSurrogate() == false);
    EXPECT_EQ(longer, QStringLiteral("a") + wide.left(2 * 16361));

    QString plain(20000, QLatin1Char('p'));
    EXPECT_TRUE(cutToCharacters(plain));
    EXPECT_EQ(plain.size(), 16362);
}

} // namespace
