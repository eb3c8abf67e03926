/*
 * Runs the built glyphgen tool and judges it by its exit code and printed output. The GlyphCheck
 * tests write small sources and texts into a temporary directory and pass them to --check, which
 * looks for characters the committed character list lacks. The GlyphgenCharList tests use --table,
 * first with faulty lists that must be refused and then with the committed list, whose generated
 * source is read back.
 */
#include "support/temp_dir.h"
#include "support/tool_run.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace {

const std::string kGlyphgen = VALNERIA_BUILD_DIR "/tools/glyphgen/glyphgen";
const std::string kCharList = VALNERIA_SOURCE_DIR "/assets/font/charlist.txt";

using testsupport::Quoted;
using testsupport::ToolRun;

ToolRun Glyphgen(const std::string& arguments)
{
    return testsupport::RunTool(kGlyphgen, arguments);
}

// The test sources are UTF-8 (u8 literals), as the checked files are.
std::string Utf8(const char8_t* text)
{
    // char8_t is a type of its own, so its pointer needs a cast before std::string takes it; the
    // bytes stay UTF-8.
    return reinterpret_cast<const char*>(text);
}

class GlyphCheck : public ::testing::Test {
protected:
    // Takes the paths ready quoted and separated by spaces, since they are appended to the command
    // as they are.
    ToolRun Check(const std::string& files)
    {
        return Glyphgen("--charlist '" + kCharList + "' --check " + files);
    }

    testsupport::TempDir dir;
};

TEST_F(GlyphCheck, ReportsEachMissingCharacterOfTheLiteralsWithFileAndLine)
{
    dir.write("texts.cpp",
        Utf8(u8"// 鬱 in a comment is no text\n"
             u8"const char* a = u8\"鬱\"; /* 鬱 */\n"
             u8"const char* b = \"はい、いいえ\";\n"
             u8"const char* c = \"憂鬱\";\n"
             u8"const char* d = R\"x(\n鬱)x\";\n"
             u8"int n = 1'000; const char* e = \"\\\"鬱\";\n"
             u8"const char* f = \"ﾎﾟｯﾌﾟ\"; char g = '鬱';\n"));
    const ToolRun run = Check(Quoted(dir / "texts.cpp"));
    EXPECT_EQ(run.exitCode, 1) << run.output;
    const std::string file = (dir / "texts.cpp").string();
    for (int line : { 4, 6, 7, 8 })
        EXPECT_NE(run.output.find(file + ":" + std::to_string(line) + ": \"" + Utf8(u8"鬱") + "\" (U+9B31)"),
            std::string::npos)
            << "line " << line << " in:\n"
            << run.output;
    for (int line : { 1, 2, 3, 5 })
        EXPECT_EQ(run.output.find(file + ":" + std::to_string(line) + ":"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(Utf8(u8"憂")), std::string::npos) << run.output;
}

TEST_F(GlyphCheck, ReadsOtherFilesWhole)
{
    dir.write("script.txt", Utf8(u8"あ\n鬱と\n한\n"));
    const ToolRun run = Check(Quoted(dir / "script.txt"));
    EXPECT_EQ(run.exitCode, 1);
    const std::string file = (dir / "script.txt").string();
    EXPECT_NE(run.output.find(file + ":2: \"" + Utf8(u8"鬱") + "\""), std::string::npos) << run.output;
    const std::string notCp932 = file + ":3: \"" + Utf8(u8"한") + "\" (U+D55C) is not a CP932 character";
    EXPECT_NE(run.output.find(notCp932), std::string::npos) << run.output;
}

TEST_F(GlyphCheck, PassesTextsTheTableCovers)
{
    dir.write("ok.cpp", Utf8(u8"const char* t = \"ゲームを終了しますか？\";\n"));
    // The doubled backslash puts a backslash and an n into the file; these ASCII characters are
    // not reported, though single bytes have no row in the table.
    dir.write("ok.txt", Utf8(u8"報酬金　１０Ｇを\\n獲得した！\n"));
    const ToolRun run = Check(Quoted(dir / "ok.cpp") + " " + Quoted(dir / "ok.txt"));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "");
}

TEST_F(GlyphCheck, AFileThatCannotBeReadFails)
{
    const ToolRun run = Check(Quoted(dir / "absent.cpp"));
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.output.find("absent.cpp: cannot be read"), std::string::npos) << run.output;
}

// Malformed character lists are refused with the line at fault.
TEST(GlyphgenCharList, MalformedListsAreRefusedWithTheirLine)
{
    struct Bad {
        const char* what;
        std::string list;
        std::string message;
    };
    const std::string row = Utf8(u8"あいう");
    const Bad cases[] = {
        { "half-width character", row + "\n" + Utf8(u8"ｱ"),
            ":2: \"" + Utf8(u8"ｱ") + "\" is not a CP932 double-byte" },
        { "ASCII", "A", ":1: \"A\" is not a CP932 double-byte" },
        { "not in CP932", Utf8(u8"한"), ":1: \"" + Utf8(u8"한") + "\" is not a CP932 double-byte" },
        { "malformed UTF-8", "\xE3\x81", ":1:" },
        { "repeated character", row + "\n" + Utf8(u8"え") + Utf8(u8"い"),
            ":2: \"" + Utf8(u8"い") + "\" occurs twice" },
        { "too short", row, "3 characters; the table has 3930 rows" },
    };
    testsupport::TempDir dir;
    for (const Bad& bad : cases) {
        dir.write("list.txt", bad.list);
        const ToolRun run
            = Glyphgen("--charlist " + Quoted(dir / "list.txt") + " --table " + Quoted(dir / "t.cpp"));
        EXPECT_EQ(run.exitCode, 1) << bad.what;
        EXPECT_NE(run.output.find(bad.message), std::string::npos) << bad.what << ": " << run.output;
    }
}

TEST(GlyphgenCharList, RowsBeyondSixtyFourColumnsOrSixtyTwoLinesAreRefused)
{
    testsupport::TempDir dir;
    std::string wide;
    // 66 different characters, two over the limit and with no repeat that could be refused
    // instead.
    const char8_t* kana = u8"ぁあぃいぅうぇえぉおかがきぎくぐけげこごさざしじすずせぜそぞただちぢっつづてでと"
                          u8"どなにぬねのはばぱひびぴふぶぷへべぺほぼぽまみむめも";
    wide = Utf8(kana);
    dir.write("wide.txt", wide);
    ToolRun run = Glyphgen("--charlist " + Quoted(dir / "wide.txt") + " --table " + Quoted(dir / "t.cpp"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find(":1: more than 64 characters"), std::string::npos) << run.output;

    // 63 line ends make 63 empty lines: a line counts towards the height even without characters.
    dir.write("tall.txt", std::string(63, '\n'));
    run = Glyphgen("--charlist " + Quoted(dir / "tall.txt") + " --table " + Quoted(dir / "t.cpp"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("more than 62 atlas rows"), std::string::npos) << run.output;
}

TEST(GlyphgenCharList, TheCommittedListMakesTheTable)
{
    testsupport::TempDir dir;
    const ToolRun run = Glyphgen("--charlist '" + kCharList + "' --table " + Quoted(dir / "t.cpp"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<unsigned char> bytes = testsupport::readFile(dir / "t.cpp");
    const std::string source(bytes.begin(), bytes.end());
    // The generated source spells the bytes as hex escapes, so the backslashes are doubled here to
    // search for them as text. The two entries are the first and the last row of the table.
    EXPECT_NE(source.find("{ \"\\x83\\x4E\", 0, 0 },"), std::string::npos); // ク
    EXPECT_NE(source.find("{ \"\\x98\\x72\", 31, 61 },"), std::string::npos); // 腕
}

} // namespace
