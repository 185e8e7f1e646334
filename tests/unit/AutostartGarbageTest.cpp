// An autostart entry that another tool or a broken disk filled with garbage: reading it must not
// fail or run away, and the program's next write must leave an entry that reads back what it
// wrote.
#include "RandomBytes.h"
#include "TempDir.h"
#include "store/AutostartHive.h"
#include "store/SettingKeys.h"

#include <gtest/gtest.h>

namespace lumarick::test {
namespace {

std::string Text(const std::optional<store::RawValue>& value)
{
    return value ? value->data : std::string("<missing>");
}

TEST(AutostartGarbageTest, AnyContentReadsWithoutHarmAndOurNextWriteReadsBack)
{
    const std::string garbage[] = {
        randomBytes(4096, 1),
        randomBytes(4096, 2) + "\n[Desktop Entry]\n" + randomBytes(512, 3),
        std::string("\0\0\0[Desktop Entry]\0Exec=x\0", 26),
        "[Desktop Entry]\nExec=\"unterminated\nX-Lumarick-Run=\\",
        "[Desktop Entry]\nExec=\\\nExec=\"a\\\\\"b\"\nHidden=true\nHidden=false\n",
        "[Desktop Entry\nExec=nothing\n[",
        "Exec=before any group\n=\n==\n[Desktop Entry]\n=value\nkey without equals\n",
        "[Desktop Entry]\n[Desktop Entry]\nX-Lumarick-Run=Yes\n[Other]\nExec=other group\n",
        "[Desktop Entry]\nExec=" + std::string(1 << 20, 'x') + "\n",
        std::string(100000, '\n') + "[Desktop Entry]\r\n\r\n",
        "\xEF\xBB\xBF[Desktop Entry]\nExec=\xFF\xFE\n",
    };
    const std::string program = "/opt/my tools/lumarick \"beta\"";
    int n = 0;
    for (const std::string& content : garbage) {
        SCOPED_TRACE(n++);
        TempDir dir;
        ASSERT_TRUE(dir.valid());
        store::AutostartHive hive(dir.path().string());
        writeWholeFile(hive.entryFile(), content);

        // Reading gives some text or nothing; it must simply come back.
        Text(hive.queryValue(store::kRunKey, store::kRunValue));
        Text(hive.queryValue(store::kCurrentVersionKey, store::kRunFlagValue));

        ASSERT_TRUE(hive.setValue(store::kRunKey, store::kRunValue, store::kTypeString, program));
        ASSERT_TRUE(
            hive.setValue(store::kCurrentVersionKey, store::kRunFlagValue, store::kTypeString, "Yes"));
        EXPECT_EQ(Text(hive.queryValue(store::kRunKey, store::kRunValue)), program);
        EXPECT_EQ(Text(hive.queryValue(store::kCurrentVersionKey, store::kRunFlagValue)), "Yes");

        ASSERT_TRUE(hive.setValue(store::kRunKey, store::kRunValue, store::kTypeString, ""));
        EXPECT_EQ(Text(hive.queryValue(store::kRunKey, store::kRunValue)), "") << "switched off";
    }
}

// Found by fuzzing: a line that ended in more than one carriage return lost one at every write, so
// each write of the same value gave another file, and the group's header was not known as ours: the
// command was not found, and a write added a second group of that name.
TEST(AutostartGarbageTest, LinesEndingInSeveralCarriageReturnsReadTheSameAfterEveryWrite)
{
    TempDir dir;
    ASSERT_TRUE(dir.valid());
    store::AutostartHive hive(dir.path().string());
    writeWholeFile(hive.entryFile(), "[Desktop Entry]\r\r\nExec=/usr/bin/tool\r\r\r\nX-Other=kept\r\r\n");
    EXPECT_EQ(Text(hive.queryValue(store::kRunKey, store::kRunValue)), "/usr/bin/tool");

    ASSERT_TRUE(hive.setValue(store::kCurrentVersionKey, store::kRunFlagValue, store::kTypeString, "No"));
    EXPECT_EQ(Text(hive.queryValue(store::kRunKey, store::kRunValue)), "/usr/bin/tool");
    const std::string written = readWholeFile(hive.entryFile());
    ASSERT_TRUE(hive.setValue(store::kCurrentVersionKey, store::kRunFlagValue, store::kTypeString, "No"));
    EXPECT_EQ(readWholeFile(hive.entryFile()), written);
    EXPECT_NE(written.find("X-Other=kept\n"), std::string::npos) << written;
    EXPECT_EQ(written.find("[Desktop Entry]"), written.rfind("[Desktop Entry]")) << written;
}

} // namespace
} // namespace lumarick::test
