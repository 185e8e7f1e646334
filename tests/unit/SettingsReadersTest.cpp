/*
 * Checks, over a real store file in a temporary folder, how the typed readers of Settings turn
 * stored texts into flags and numbers, and which texts the typed writers leave behind. Tests look
 * at a setting in two ways: through its typed reader, where an empty text can turn into a default,
 * or straight in the hive, where it stays empty.
 */
#include "TempDir.h"
#include "core/Settings.h"
#include "store/SettingKeys.h"
#include "store/SettingsStore.h"
#include "store/SqliteHive.h"

#include <gtest/gtest.h>

namespace lumarick::test {
namespace {

// The typed readers keep what each stored text has always meant to the code that reads it,
// hand-edited texts included.
class SettingsReadersTest : public ::testing::Test {
protected:
    SettingsReadersTest() : hive(dir.file("Lumarick.sqlite3")), store(hive, nullptr, ""), settings(store)
    {
        store.prepareRegistry();
    }

    // Goes round the typed writers, so a test can store a hand-edited text such as "yes".
    void put(const store::SettingKey& key, const char* text)
    {
        ASSERT_TRUE(settings.writeSetting(key, QLatin1String(text)));
    }
    // Asks the hive itself and marks a missing value, so that an empty text and no value at all
    // stay apart.
    QString stored(const store::SettingKey& key) const
    {
        const auto value = hive.queryValue(std::string(store::kProductKey) + "\\" + key.section, key.name);
        return value ? QString::fromStdString(value->data) : QStringLiteral("(missing)");
    }

    // Each member works on the one before it, so this order of declaration, which is also the
    // order of construction, must stay.
    TempDir dir;
    store::SqliteHive hive;
    store::SettingsStore store;
    Settings settings;
};

TEST_F(SettingsReadersTest, AFlagIsOnOnlyForOneAndTheEmptyTextMeansItsDefault)
{
    // The columns part only at the empty text: it stands for "1" in onTop and for "2" in minimise.
    const struct {
        const char* text;
        bool onTop;    // default "1"
        bool minimise; // default "2"
    } cases[] = {{"1", true, true},
                 {"2", false, false},
                 {"", true, false},
                 {"yes", false, false},
                 {" 1", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        put(store::keys::alwaysOnTop, c.text);
        put(store::keys::minimiseOnClipChange, c.text);
        EXPECT_EQ(settings.alwaysOnTop(), c.onTop);
        EXPECT_EQ(settings.minimiseOnClipChange(), c.minimise);
    }
}

TEST_F(SettingsReadersTest, TheDoubleClickRuleKeepsEachReadersOwnTest)
{
    // Both readers look at the same stored value. "3" is neither, so one reader is not simply the
    // opposite of the other.
    const struct {
        const char* text;
        bool exchange;
        bool slide;
    } cases[] = {{"1", true, false}, {"2", false, true}, {"", true, false}, {"3", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        put(store::keys::exchangeOnDoubleClick, c.text);
        EXPECT_EQ(settings.exchangeOnDoubleClick(), c.exchange);
        EXPECT_EQ(settings.slideOnDoubleClick(), c.slide);
    }
}

TEST_F(SettingsReadersTest, WritersStoreTheTextsReadersExpect)
{
    settings.writeAlwaysOnTop(false);
    settings.writeExchangeOnDoubleClick(false);
    settings.writeRefreshTodoOnExit(true);
    EXPECT_EQ(stored(store::keys::alwaysOnTop), QStringLiteral("2"));
    EXPECT_EQ(stored(store::keys::exchangeOnDoubleClick), QStringLiteral("2"));
    EXPECT_EQ(stored(store::keys::refreshTodoOnExit), QStringLiteral("1"));

    settings.writeShowStartHelp(false);
    EXPECT_EQ(stored(store::keys::showStartHelp), QStringLiteral("No"));
    EXPECT_FALSE(settings.showStartHelp());
    settings.writeShowStartHelp(true);
    EXPECT_EQ(stored(store::keys::showStartHelp), QStringLiteral("Yes"));
    settings.resetShowStartHelp();
    // A reset leaves an empty text in place; a removed value would show as "(missing)".
    EXPECT_EQ(stored(store::keys::showStartHelp), QString());
    EXPECT_TRUE(settings.showStartHelp());
    put(store::keys::showStartHelp, "no");
    EXPECT_TRUE(settings.showStartHelp()) << "only the exact \"No\" keeps it closed";

    EXPECT_FALSE(settings.converterUnlocked());
    settings.writeConverterUnlocked();
    EXPECT_EQ(stored(store::keys::converterUnlocked), QStringLiteral("1"));
    EXPECT_TRUE(settings.converterUnlocked());
}

TEST_F(SettingsReadersTest, ANumberIsTheLeadingNumberOfItsText)
{
    EXPECT_EQ(settings.readNumber(store::keys::clipListMaximum), 24) << "the default";
    put(store::keys::clipListMaximum, "49 entries");
    EXPECT_EQ(settings.readNumber(store::keys::clipListMaximum), 49);
    // A text without a leading number gives 0, not the default 24.
    put(store::keys::clipListMaximum, "many");
    EXPECT_EQ(settings.readNumber(store::keys::clipListMaximum), 0);
}

} // namespace
} // namespace lumarick::test
