#pragma once

// The rules every hive keeps, whatever stores it: one typed suite, instantiated once per backend
// (the SQLite hive in the unit tier, the registry under Wine in the Windows tier).
//
// A backend is a class with:
//   Backend();                        // a fresh, empty area of its store
//   lumarick::store::Hive& hive();
//   std::string base() const;         // the key the test works below ("" for the whole hive)
//   // Stores a string value the way other tools do: the text with its terminating NUL, in the
//   // store's own encoding, creating the key.
//   bool writeForeignText(const std::string& path, const std::string& name, const std::string& text);
// A backend's constructor and destructor clean its area; gtest assertions may be used in them.

#include "contract/Texts.h"
#include "store/Hive.h"
#include "store/RegistryLayer.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace lumarick::test {

template <typename Backend> class HiveContract : public ::testing::Test {
protected:
    store::Hive& hive() { return backend_.hive(); }
    // path below the backend's base key.
    std::string key(const std::string& relative) const
    {
        const std::string base = backend_.base();
        return base.empty() ? relative : base + '\\' + relative;
    }

    Backend backend_;
};

TYPED_TEST_SUITE_P(HiveContract);

namespace contract {

struct TextCase {
    const char* label;
    int type;
    std::string data;
};

inline std::vector<TextCase> roundTripCases()
{
    std::vector<TextCase> cases = {
        {"Empty", store::kTypeString, ""},
        {"Plain", store::kTypeString, "Hello"},
        {"EmbeddedNul", store::kTypeString, std::string("a\0b\0", 4)},
        {"OnlyNul", store::kTypeString, std::string(1, '\0')},
        {"Dword", store::kTypeDWord, dword(0x12345678)},
        {"Chars16362", store::kTypeString, repeat("x", 16362)},
        {"Umlauts16362", store::kTypeString, repeat("\xc3\xa4", 16362)},
        {"NonBmp16362", store::kTypeString, repeat("\xf0\x9f\x98\x80", 16362)},
    };
    std::string world;
    for (const std::string& text : worldTexts()) {
        cases.push_back({"World", store::kTypeString, text});
        world += text + "\r\n";
    }
    // One megabyte of mixed text, the size of a large copied document.
    std::string megabyte;
    while (megabyte.size() < (1u << 20))
        megabyte += world;
    cases.push_back({"OneMegabyte", store::kTypeString, megabyte});
    return cases;
}

} // namespace contract

TYPED_TEST_P(HiveContract, AMissingKeyHasNothingAndTakesNoValue)
{
    const std::string missing = this->key("Missing\\Deeper");
    EXPECT_FALSE(this->hive().keyExists(this->key("Missing")));
    EXPECT_FALSE(this->hive().keyExists(missing));
    EXPECT_FALSE(this->hive().queryValue(missing, "Left"));
    EXPECT_EQ(store::readRegistryText(this->hive(), missing, "Left"), "");
    EXPECT_FALSE(this->hive().setValue(missing, "Left", store::kTypeString, "100"));
    EXPECT_FALSE(store::writeRegistryValue(this->hive(), missing, "Left", "100", store::kTypeString, 3));
    EXPECT_FALSE(this->hive().keyExists(this->key("Missing"))) << "a write never creates its key";
    EXPECT_FALSE(this->hive().deleteKey(missing));
    EXPECT_FALSE(this->hive().deleteKey(""));
}

TYPED_TEST_P(HiveContract, CreatingAKeyCreatesEveryLevel)
{
    store::Hive& hive = this->hive();
    EXPECT_TRUE(store::createRegistryKey(hive, this->key("a\\b\\c")));
    EXPECT_TRUE(hive.keyExists(this->key("a")));
    EXPECT_TRUE(hive.keyExists(this->key("a\\b")));
    EXPECT_TRUE(hive.keyExists(this->key("a\\b\\c")));
    EXPECT_FALSE(hive.keyExists(this->key("a\\b\\c\\d")));
    EXPECT_FALSE(hive.keyExists(this->key("a\\c")));
    // Creating it again is no error, and keeps what it holds.
    ASSERT_TRUE(hive.setValue(this->key("a\\b"), "kept", store::kTypeString, "1"));
    EXPECT_TRUE(hive.createKey(this->key("a\\b\\c")));
    EXPECT_TRUE(hive.createKey(this->key("a\\b")));
    ASSERT_TRUE(hive.queryValue(this->key("a\\b"), "kept"));
    EXPECT_EQ(hive.queryValue(this->key("a\\b"), "kept")->data, "1");
    // A trailing backslash names the same key.
    EXPECT_TRUE(hive.keyExists(this->key("a\\b\\")));
}

TYPED_TEST_P(HiveContract, AValueNeedsAnExistingKeyAndALaterWriteReplacesIt)
{
    store::Hive& hive = this->hive();
    const std::string intern = this->key("Intern");
    EXPECT_FALSE(hive.setValue(intern, "Left", store::kTypeString, "100"));
    ASSERT_TRUE(hive.createKey(intern));
    EXPECT_TRUE(hive.setValue(intern, "Left", store::kTypeString, "100"));
    EXPECT_TRUE(hive.setValue(intern, "Left", store::kTypeString, "20"));
    ASSERT_TRUE(hive.queryValue(intern, "Left"));
    EXPECT_EQ(hive.queryValue(intern, "Left")->data, "20") << "a shorter text leaves no tail of the longer";
    EXPECT_FALSE(hive.queryValue(intern, "Top"));
    EXPECT_EQ(store::readRegistryText(hive, intern, "Left"), "20");
}

TYPED_TEST_P(HiveContract, AZeroByteValueExistsAndReadsAsEmpty)
{
    store::Hive& hive = this->hive();
    const std::string intern = this->key("Intern");
    ASSERT_TRUE(hive.createKey(intern));
    ASSERT_TRUE(hive.setValue(intern, "Left", store::kTypeString, "100"));
    ASSERT_TRUE(store::writeRegistryValue(hive, intern, "Left", "", store::kTypeString, 0));
    std::optional<store::RawValue> value = hive.queryValue(intern, "Left");
    ASSERT_TRUE(value) << "an empty value is still a value";
    EXPECT_EQ(value->type, store::kTypeString);
    EXPECT_EQ(value->data.size(), 0u);
    EXPECT_EQ(store::readRegistryText(hive, intern, "Left"), "");
}

TYPED_TEST_P(HiveContract, ThirtyTwoBitNumbersReadAsDecimalText)
{
    store::Hive& hive = this->hive();
    const std::string numbers = this->key("Numbers");
    ASSERT_TRUE(hive.createKey(numbers));
    const struct {
        const char* name;
        std::uint32_t number;
        const char* text;
    } cases[] = {{"Zero", 0, "0"},
                 {"One", 1, "1"},
                 {"Twips", 7200, "7200"},
                 {"Pattern", 0x12345678, "305419896"},
                 {"HighBit", 0x80000000u, "2147483648"},
                 {"Max", 0xFFFFFFFFu, "4294967295"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(hive.setValue(numbers, c.name, store::kTypeDWord, contract::dword(c.number)));
        std::optional<store::RawValue> value = hive.queryValue(numbers, c.name);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->type, store::kTypeDWord);
        EXPECT_TRUE(value->data == contract::dword(c.number));
        EXPECT_EQ(store::readRegistryText(hive, numbers, c.name), c.text);
    }
}

TYPED_TEST_P(HiveContract, ASectionIsDeletedWithItsValuesAndSubkeysButNoSibling)
{
    store::Hive& hive = this->hive();
    for (const char* section : {"ClipEntry1", "ClipEntry1\\Deeper", "ClipEntry1\\Deeper\\Deepest",
                                "ClipEntry10", "ClipEntry1_", "ClipEntry1%", "ClipEntry1]", "ClipEntry"}) {
        ASSERT_TRUE(hive.createKey(this->key(section))) << section;
        ASSERT_TRUE(hive.setValue(this->key(section), "v", store::kTypeString, section)) << section;
    }
    store::deleteRegistryEntry(hive, this->backend_.base(), "ClipEntry1");

    for (const char* gone : {"ClipEntry1", "ClipEntry1\\Deeper", "ClipEntry1\\Deeper\\Deepest"}) {
        EXPECT_FALSE(hive.keyExists(this->key(gone))) << gone;
        EXPECT_FALSE(hive.queryValue(this->key(gone), "v")) << gone;
    }
    for (const char* kept : {"ClipEntry10", "ClipEntry1_", "ClipEntry1%", "ClipEntry1]", "ClipEntry"}) {
        EXPECT_TRUE(hive.keyExists(this->key(kept))) << kept;
        EXPECT_EQ(store::readRegistryText(hive, this->key(kept), "v"), kept);
    }
    // Gone is gone: a second delete finds nothing, and no write lands in the deleted key.
    EXPECT_FALSE(hive.deleteKey(this->key("ClipEntry1")));
    EXPECT_FALSE(hive.setValue(this->key("ClipEntry1"), "v", store::kTypeString, "late"));
    // A trailing backslash deletes the key itself, not only what it holds.
    EXPECT_TRUE(hive.deleteKey(this->key("ClipEntry10\\")));
    EXPECT_FALSE(hive.keyExists(this->key("ClipEntry10")));
    EXPECT_TRUE(hive.keyExists(this->key("ClipEntry")));
}

TYPED_TEST_P(HiveContract, ValuesReadBackWhole)
{
    store::Hive& hive = this->hive();
    const std::string section = this->key("ClipEntry0");
    ASSERT_TRUE(hive.createKey(section));
    for (const contract::TextCase& c : contract::roundTripCases()) {
        SCOPED_TRACE(std::string(c.label) + ", " + std::to_string(c.data.size()) + " bytes");
        ASSERT_TRUE(hive.setValue(section, "ClipEntry0", c.type, c.data));
        std::optional<store::RawValue> value = hive.queryValue(section, "ClipEntry0");
        ASSERT_TRUE(value);
        EXPECT_EQ(value->type, c.type);
        EXPECT_EQ(value->data.size(), c.data.size());
        EXPECT_TRUE(value->data == c.data);
    }
}

// What the settings layer writes (no NUL) and reads back, in every script.
TYPED_TEST_P(HiveContract, TextsOfEveryScriptRoundTripThroughTheSettingsLayer)
{
    store::Hive& hive = this->hive();
    const std::string section = this->key("MessageEntry");
    ASSERT_TRUE(hive.createKey(section));
    for (const std::string& text : contract::worldTexts()) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(
            store::writeRegistryValue(hive, section, "MessageEntry", text, store::kTypeString, text.size()));
        EXPECT_EQ(store::readRegistryText(hive, section, "MessageEntry"), text);
        // Names and keys outside ASCII come through as well.
        const std::string named = section + '\\' + text;
        ASSERT_TRUE(hive.createKey(named));
        ASSERT_TRUE(hive.setValue(named, text, store::kTypeString, text));
        EXPECT_EQ(store::readRegistryText(hive, named, text), text);
    }
}

TYPED_TEST_P(HiveContract, ATrailingNulWrittenByAnotherToolIsDropped)
{
    store::Hive& hive = this->hive();
    const std::string product = this->key("Product");
    const std::string world = contract::worldTexts()[6];
    ASSERT_TRUE(this->backend_.writeForeignText(product, "Standard", "Lumarick by Quorvel"));
    ASSERT_TRUE(this->backend_.writeForeignText(product, "World", world));
    ASSERT_TRUE(this->backend_.writeForeignText(product, "Empty", ""));
    EXPECT_EQ(store::readRegistryText(hive, product, "Standard"), "Lumarick by Quorvel");
    EXPECT_EQ(store::readRegistryText(hive, product, "World"), world);
    EXPECT_EQ(store::readRegistryText(hive, product, "Empty"), "");
    // The NUL is in the stored value: only the reader drops it.
    ASSERT_TRUE(hive.queryValue(product, "Standard"));
    EXPECT_EQ(hive.queryValue(product, "Standard")->data, std::string("Lumarick by Quorvel") + '\0');
    // One written without a NUL reads back whole, its last character included.
    ASSERT_TRUE(store::writeRegistryValue(hive, product, "Bare", "Quorvel", store::kTypeString, 7));
    EXPECT_EQ(store::readRegistryText(hive, product, "Bare"), "Quorvel");
}

REGISTER_TYPED_TEST_SUITE_P(HiveContract, AMissingKeyHasNothingAndTakesNoValue, CreatingAKeyCreatesEveryLevel,
                            AValueNeedsAnExistingKeyAndALaterWriteReplacesIt,
                            AZeroByteValueExistsAndReadsAsEmpty, ThirtyTwoBitNumbersReadAsDecimalText,
                            ASectionIsDeletedWithItsValuesAndSubkeysButNoSibling, ValuesReadBackWhole,
                            TextsOfEveryScriptRoundTripThroughTheSettingsLayer,
                            ATrailingNulWrittenByAnotherToolIsDropped);

} // namespace lumarick::test
