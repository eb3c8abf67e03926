// The script compiler: the bytes of the format, its faults with their line and column, the
// disassembly that assembles back to the same bytes, the demo scripts and the program itself.
#include "assembler.h"
#include "disassembler.h"
#include "platform/os/crt_random.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Sources are UTF-8, while plain literals here are CP932.
std::string Utf8(std::u8string_view text)
{
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

const std::string kTool = VALNERIA_BUILD_DIR "/tools/scriptc/scriptc";

// The signature is 16 bytes long, both spaces included, so the first byte of `code` lands at file
// offset 16, which is 0x10 in the jump targets below.
Bytes Signed(Bytes code)
{
    const std::string_view signature = "[SCRIPT  SYSTEM]";
    code.insert(code.begin(), signature.begin(), signature.end());
    return code;
}

// Each fault becomes a non-fatal failure, so the caller goes on with the bytes that came back;
// after a fault they are empty.
Bytes Assembled(std::u8string_view source)
{
    const scriptc::Assembly assembly = scriptc::Assemble(Utf8(source));
    for (const scriptc::Diagnostic& d : assembly.errors)
        ADD_FAILURE() << scriptc::FormatDiagnostic("source", d);
    return assembly.bytes;
}

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// The disassembly of `file`, and that it assembles back to the same bytes.
void ExpectRoundTrip(const Bytes& file, const std::string& what)
{
    // Whatever cannot be said as a command has to survive in the text in some other form, or the
    // comparison below fails. The text is printed with a failure so that it can be read at once.
    const std::string text = scriptc::Disassemble(file);
    const scriptc::Assembly again = scriptc::Assemble(text);
    for (const scriptc::Diagnostic& d : again.errors)
        ADD_FAILURE() << what << ": " << scriptc::FormatDiagnostic("disassembly", d) << "\n" << text;
    EXPECT_EQ(again.bytes, file) << what << ":\n" << text;
}

// Each statement opens with 26 26, a two-byte opcode, high byte first, and four reserved bytes. In
// the first case 00 0A is the opcode and 00 03 the length of the text, which has no terminator. In
// the If case top stands before the first statement, so its target is 00 00 00 10, right behind
// the signature.
TEST(ScriptcBytes, StatementsHaveTheirMarkerOpcodeReservedBytesAndOperands)
{
    // The format's own example: ShowName "abc".
    EXPECT_EQ(Assembled(u8"ShowName \"abc\""),
        Signed({ 0x26, 0x26, 0x00, 0x0A, 0, 0, 0, 0, 0x00, 0x03, 'a', 'b', 'c' }));
    // Values big-endian, variables behind "%L" little-endian, floats little-endian.
    EXPECT_EQ(Assembled(u8".var v 3\nSetLayerAlpha $v -2\nSetCameraEye 1.5 0 -2"),
        Signed({ 0x26, 0x26, 0x00, 0x14, 0, 0, 0, 0, 0x25, 0x4C, 0x03, 0x00, 0xFF, 0xFE, 0x26, 0x26, 0x00,
            0x20, 0, 0, 0, 0, 0x00, 0x00, 0xC0, 0x3F, 0, 0, 0, 0, 0x00, 0x00, 0x00, 0xC0 }));
    // Assign's destination is written as an immediate index, or as a variable in brackets.
    EXPECT_EQ(Assembled(u8"Assign %2 += 1\nAssign [%258] = %0"),
        Signed({ 0x26, 0x26, 0x00, 0x0F, 0, 0, 0, 0, 0x00, 0x02, 0x00, 0x09, 0x00, 0x01, 0x26, 0x26, 0x00,
            0x0F, 0, 0, 0, 0, 0x25, 0x4C, 0x02, 0x01, 0x00, 0x00, 0x25, 0x4C, 0x00, 0x00 }));
    // If is followed by the header of a Goto; targets are file offsets, big-endian.
    EXPECT_EQ(Assembled(u8"top:\nIf 1 >= 2 else top"),
        Signed({ 0x26, 0x26, 0x00, 0x0D, 0, 0, 0, 0, 0x00, 0x01, 0x00, 0x15, 0x00, 0x02, 0x26, 0x26, 0x00,
            0x0E, 0, 0, 0, 0, 0x00, 0x00, 0x00, 0x10 }));
    // Shown text in CP932, escapes as bytes.
    EXPECT_EQ(Assembled(u8"ShowMessage \"あ\\n\\x81\\\"\""),
        Signed({ 0x26, 0x26, 0x00, 0x0B, 0, 0, 0, 0, 0x00, 0x05, 0x82, 0xA0, 0x0A, 0x81, '"' }));
    // A source with its own .signature does not begin with the usual 16 bytes, so Signed is not
    // used here. Opcode 300 is 0x012C and gives 01 2C; .raw takes hexadecimal bytes and quoted
    // text on one line.
    EXPECT_EQ(Assembled(u8".signature \"ab\"\n.op 300\n.raw 01 FF \"c\""),
        (Bytes { 'a', 'b', 0x26, 0x26, 0x01, 0x2C, 0, 0, 0, 0, 0x01, 0xFF, 'c' }));
}

// Wait 9548 is refused although it fits in 16 bits: 9548 is 0x254C, and 25 4C is the "%L" that
// announces a variable, so the value would be read back as one. Assign %9548 fails likewise, its
// destination being an immediate index.
TEST(ScriptcErrors, FaultsAreReportedAtTheirLineAndColumn)
{
    const struct {
        std::u8string_view source;
        int line;
        // Columns count characters from 1, not bytes: in the glyph case the quote is at 13, あいう
        // take 14 to 16 and the fourth character is at 17, although each has three bytes in UTF-8.
        // A wrong number of operands is reported at the command, a wrong operand at the operand
        // itself.
        int column;
        const char* message;
    } cases[] = {
        { u8"End\n  Jump 3", 2, 3, "unknown command \"Jump\"" },
        { u8"Wait 1 2", 1, 1, "Wait takes 1 operand, 2 given" },
        { u8"ShowLayer 0 \"a.png\" 1 2", 1, 1, "ShowLayer takes 5 operands, 4 given" },
        { u8"ShowLayer 0 1 1 2 3", 1, 13, "operand 2 (image) of ShowLayer: a string is expected" },
        { u8"GetGold 3", 1, 9, "a variable is expected" },
        { u8"Wait 40000", 1, 6, "does not fit in 16 bits" },
        { u8"Wait -32769", 1, 6, "does not fit in 16 bits" },
        { u8"Wait 9548", 1, 6, "cannot be written" },
        { u8"SetCameraEye 1 x 3", 1, 16, "a finite number is expected" },
        { u8"ShowMessage \"あいう鬱\"", 1, 17, "has no glyph in the glyph table" },
        { u8"ShowMessage \"😀\"", 1, 14, "is not a CP932 character" },
        { u8"ShowMessage \"abc", 1, 13, "not closed" },
        { u8"ShowMessage \"\\q\"", 1, 14, "unknown escape" },
        { u8"Goto nowhere", 1, 6, "undefined label nowhere" },
        { u8"a:\nEnd\na:", 3, 1, "label a is defined twice (first on line 1)" },
        { u8"Wait $n", 1, 6, "unknown variable $n" },
        { u8".var n 30", 1, 8, "from 0 to 29" },
        { u8"If 1 == 2 goto x\nx:", 1, 1, "If takes its condition and a target" },
        { u8"If 1 =< 2 else x\nx:", 1, 6, "\"=<\" is no operator of If" },
        { u8"Assign %1 == 2", 1, 11, "\"==\" is no operator of Assign" },
        { u8"Assign %9548 = 1", 1, 8, "cannot be written" },
        { u8"End\n.signature \"x\"", 2, 1, ".signature must come before everything else" },
        { u8".raw 2G", 1, 6, "two hexadecimal digits" },
        { u8".op 70000", 1, 1, ".op takes one opcode" },
    };
    for (const auto& c : cases) {
        const scriptc::Assembly assembly = scriptc::Assemble(Utf8(c.source));
        // Exactly one fault is required, so a second one that merely follows from the first fails
        // too. The ASSERT protects errors[0] below, and it ends the whole test, not just this
        // case.
        ASSERT_EQ(assembly.errors.size(), 1u) << Utf8(c.source);
        const scriptc::Diagnostic& d = assembly.errors[0];
        EXPECT_EQ(d.line, c.line) << Utf8(c.source);
        EXPECT_EQ(d.column, c.column) << Utf8(c.source);
        EXPECT_NE(d.message.find(c.message), std::string::npos) << Utf8(c.source) << ": " << d.message;
        // A faulty source yields no bytes at all, not even those of correct statements before the
        // fault, such as the End of the first case.
        EXPECT_TRUE(assembly.bytes.empty());
    }
}

TEST(ScriptcErrors, StringsLongerThanTheInterpreterKeepsAreRefused)
{
    const std::string kept = "SetPicture \"" + std::string(255, 'a') + "\"";
    EXPECT_TRUE(scriptc::Assemble(kept).errors.empty());
    // The length is counted in CP932: 252 single bytes and two double-byte characters make 256,
    // one more than the 255 that pass above. The fault points to the opening quote, column 12,
    // behind the command and its space.
    const scriptc::Assembly cut
        = scriptc::Assemble("SetPicture \"" + std::string(252, 'a') + Utf8(u8"ああ\""));
    ASSERT_EQ(cut.errors.size(), 1u);
    EXPECT_NE(cut.errors[0].message.find("256 bytes"), std::string::npos) << cut.errors[0].message;
    EXPECT_EQ(cut.errors[0].column, 12);
    const scriptc::Assembly far = scriptc::Assemble("SetPicture \"" + std::string(256, 'a') + "\"");
    ASSERT_EQ(far.errors.size(), 1u);
    EXPECT_NE(far.errors[0].message.find("at most 255"), std::string::npos);
}

TEST(ScriptcErrors, OnlyShownTextNeedsGlyphs)
{
    EXPECT_TRUE(scriptc::Assemble(Utf8(u8"SetPicture \"鬱.png\"\nSetChoice 0 \"ｱｲ\"")).errors.empty());
    EXPECT_EQ(scriptc::Assemble(Utf8(u8"SetChoice 0 \"鬱\"")).errors.size(), 1u);
    // Every fault of a source is reported, not only the first.
    EXPECT_EQ(scriptc::Assemble(Utf8(u8"Foo\nWait\nShowName 3")).errors.size(), 3u);
}

// The cases stand on both sides of the limits. A message line passes with 28 glyphs, @g counting
// as six: 22 + 6 fits and 23 + 6 = 29 does not. A choice passes with 12 glyphs and fails with 13.
TEST(ScriptcErrors, WithFitWindowsEveryShownTextFitsItsWindow)
{
    struct Case {
        const char8_t* command; // and its other operands
        const char8_t* text;
        bool fits;
    } const cases[] = {
        { u8"ShowMessage", u8"お兄ちゃん、朝だよ！起きて！\\n起きて！", true },
        { u8"ShowMessage", u8"一\\n二\\n三", true }, // the escape \n, byte 10, breaks lines
        { u8"ShowMessage", u8"一\\n二\\\\n三\\n四", false }, // and so do the characters "\n": four lines
        { u8"ShowMessage", u8"今はレベル@v。\\n次の修業代は@gＧだよ。", true },
        { u8"ShowMessage", u8"半角のA", false }, // a single byte
        { u8"ShowMessage", u8"ああああああああああああああああああああああ@g", true }, // 22 + 6 glyphs
        { u8"ShowMessage", u8"あああああああああああああああああああああああ@g", false }, // 23 + 6
        { u8"SetChoice 0", u8"あいうえおかきくけこさし", true }, // 12 glyphs
        { u8"SetChoice 0", u8"あいうえおかきくけこさしす", false },
        { u8"AskYesNo", u8"あああああああああああああああああああああ\\nあ", true }, // 21 glyphs
        { u8"ShowSystemMessage", u8"ああああああああああああああああああああああ", false }, // 22
        { u8"ShowName", u8"ダークジャスティス", true }, // 9 glyphs
        { u8"ShowName", u8"", true }, // narration
        { u8"ShowName", u8"ジャス\\nサツキ", false }, // a name plate has one line
    };
    for (const Case& c : cases) {
        const std::string source = Utf8(c.command) + " \"" + Utf8(c.text) + "\"";
        const scriptc::Assembly fitted = scriptc::Assemble(source, { .fitWindows = true });
        EXPECT_EQ(fitted.errors.empty(), c.fits) << source;
        if (!fitted.errors.empty()) {
            EXPECT_NE(fitted.errors[0].message.find("does not fit its window"), std::string::npos);
            // The fault points to the opening quote: behind the command and one space, counted
            // from 1, which is 11 + 2 = 13 for ShowMessage. The commands are ASCII, so their size
            // in bytes is their width in columns.
            EXPECT_EQ(fitted.errors[0].column, static_cast<int>(std::u8string_view(c.command).size()) + 2);
        }
        // Every text, fitting or not, assembles without the option, so a refusal above can only
        // come from the window check.
        EXPECT_TRUE(scriptc::Assemble(source).errors.empty()) << "unchecked without the option: " << source;
    }
    // Strings that are not shown are not windowed.
    EXPECT_TRUE(scriptc::Assemble("SetPicture \"" + std::string(200, 'a') + "\"", { .fitWindows = true })
                    .errors.empty());
}

TEST(ScriptcStatements, AreTheCommandLinesOfTheDisassembly)
{
    // Seven lines give four statements: the label, .raw and .op leave no entry of their own,
    // although .raw and .op write bytes. If counts as one statement together with the Goto header
    // behind it.
    const Bytes file = Assembled(u8R"(
    SetPicture "event/a.png"
    .raw 01 02
    If 1 == 2 else done
    ChainScript2 "" "town"
    .op 200
done:
    PlayBgm 3 30)");
    const std::vector<scriptc::Statement> statements = scriptc::ReadStatements(file);
    ASSERT_EQ(statements.size(), 4u);
    const auto text = [](const script::RawOperand& o) {
        return std::string(reinterpret_cast<const char*>(o.text), static_cast<std::size_t>(o.length));
    };
    EXPECT_EQ(statements[0].opcode, script::FindOpcode("SetPicture"));
    // Starts are counted from behind the signature: this statement lies at file offset 16 and has
    // start 0, whereas a jump to the same place is written as 16.
    EXPECT_EQ(statements[0].start, 0);
    EXPECT_EQ(text(statements[0].operands[0]), "event/a.png");
    EXPECT_EQ(statements[1].opcode, script::kOpIf);
    EXPECT_EQ(statements[2].opcode, script::FindOpcode("ChainScript2"));
    EXPECT_EQ(text(statements[2].operands[1]), "town");
    EXPECT_EQ(statements[3].opcode, script::FindOpcode("PlayBgm"));
    EXPECT_EQ(statements[3].operands[0].number, 3);
    EXPECT_FALSE(statements[3].operands[0].isVariable);
}

// In the jump case the first Goto fills offsets 16 to 27 and targets 0x1A, which is 26 and inside
// its own operand. The second fills 28 to 39 and targets 0x2E, which is 46 and the last of the
// seven stray bytes. No statement begins at either place, yet both targets have to come back
// unchanged.
TEST(ScriptcRoundTrip, OddFilesComeBackByteForByte)
{
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        { "empty", {} },
        { "a short signature", { '[', 'S', 'C' } },
        { "a wrong signature",
            { '[', 'S', 'C', 'R', 'I', 'P', 'T', ' ', 'S', 'Y', 'S', 'T', 'E', 'M', ']', ' ', 0x26, 0x26, 0,
                1, 0, 0, 0, 0 } },
        { "stray bytes of odd count", Signed({ 0x00, 0x26, 0x26, 0x00, 0x01, 0, 0, 0, 0, 0x07 }) },
        { "reserved bytes not 0", Signed({ 0x26, 0x26, 0x00, 0x01, 0, 1, 0, 0 }) },
        { "a variable without its marker",
            Signed({ 0x26, 0x26, 0x00, 0x61, 0, 0, 0, 0, 0x26, 0x26, 0x00, 0x01, 0, 0, 0, 0 }) },
        { "a float that is not a number",
            Signed({ 0x26, 0x26, 0x00, 0x20, 0, 0, 0, 0, 0, 0, 0xC0, 0x7F, 0, 0, 0, 0, 0, 0, 0x80, 0x7F }) },
        { "an If without its Goto",
            Signed({ 0x26, 0x26, 0x00, 0x0D, 0, 0, 0, 0, 0, 1, 0, 0x11, 0, 1, 0, 0, 0, 0x10 }) },
        { "an If whose header is not a Goto",
            Signed({ 0x26, 0x26, 0x00, 0x0D, 0, 0, 0, 0, 0, 1, 0, 0x11, 0, 1, 0x26, 0x26, 0x00, 0x0F, 0, 0, 0,
                0, 0, 0, 0, 0x10 }) },
        { "a cut-off statement", Signed({ 0x26, 0x26, 0x00, 0x0A, 0, 0, 0, 0, 0, 5, 'a' }) },
        { "a jump into a statement and into stray bytes",
            Signed({ 0x26, 0x26, 0x00, 0x0E, 0, 0, 0, 0, 0, 0, 0, 0x1A, 0x26, 0x26, 0x00, 0x0E, 0, 0, 0, 0, 0,
                0, 0, 0x2E, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77 }) },
        { "text bytes that are no CP932 character or have no glyph",
            Signed({ 0x26, 0x26, 0x00, 0x0B, 0, 0, 0, 0, 0, 12, 0x87, 0x9A, 0x81, 0xE6, 0xE8, 0x9F, 0x81,
                0x7F, 0xB1, 0x80, 0xFF, 0x22 }) },
        { "a name with a character the glyphs lack",
            Signed({ 0x26, 0x26, 0x00, 0x16, 0, 0, 0, 0, 0, 2, 0xE8, 0x9F }) },
    };
    for (const auto& c : cases)
        ExpectRoundTrip(c.file, c.what);
}

TEST(ScriptcRoundTrip, ScrambledScriptsComeBackByteForByte)
{
    // In this raw string the \n of the message is a backslash and an n, an escape for the
    // assembler. The script mixes texts, variables, floats and jumps, so that a changed byte can
    // hit operands of different kinds.
    const Bytes base = Assembled(u8R"(
.var n 4
top:
    ShowName "アリス"
    ShowMessage "こんにちは、@vさん。\n元気？"
    Assign $n += 1
    If $n < 10 else done
    SetCameraEye 1.5 -2 300
    ShowLayer 0 "sys/a.png" 100 200 3000
    Goto top
done:
    ChainScript2 "" "town")");
    // The fixed seed makes every run try the same files, so a failing round can be repeated.
    plat::CrtSrand(7);
    for (int round = 0; round < 300; ++round) {
        Bytes file = base;
        const int changes = 1 + plat::CrtRand() % 4;
        // Offsets start at 16, so the signature stays whole and the damage falls on the
        // statements. Two changes may hit the same byte, and a new value may equal the old one.
        for (int i = 0; i < changes; ++i)
            file[16 + plat::CrtRand() % (file.size() - 16)] = static_cast<std::uint8_t>(plat::CrtRand());
        file.resize(file.size() - plat::CrtRand() % 6);
        ExpectRoundTrip(file, "round " + std::to_string(round));
    }
}

std::vector<fs::path> DemoScripts()
{
    std::vector<fs::path> sources;
    for (const auto& entry : fs::recursive_directory_iterator(VALNERIA_SOURCE_DIR "/assets/scripts"))
        if (entry.path().extension() == ".script")
            sources.push_back(entry.path());
    return sources;
}

TEST(ScriptcRoundTrip, EveryDemoScriptDisassemblesToTextThatAssemblesToItsBytes)
{
    const std::vector<fs::path> sources = DemoScripts();
    // Without a source the loop below would pass without having checked anything.
    ASSERT_FALSE(sources.empty());
    const fs::path root = VALNERIA_SOURCE_DIR "/assets/scripts";
    for (const fs::path& source : sources) {
        const scriptc::Assembly assembly = scriptc::Assemble(ReadText(source));
        ASSERT_TRUE(assembly.errors.empty()) << source;
        ExpectRoundTrip(assembly.bytes, source.string());
        // The build packed the same bytes.
        fs::path built = fs::path(VALNERIA_BUILD_DIR "/gen/script") / fs::relative(source, root);
        // The path below the script folder is kept; only the root and the extension change, so a
        // town/a.script would be looked up as gen/script/town/a.bin in the build directory. The
        // scripts must therefore be built before this test runs.
        built.replace_extension(".bin");
        const std::vector<unsigned char> packed = testsupport::readFile(built);
        EXPECT_EQ(Bytes(packed.begin(), packed.end()), assembly.bytes) << built;
    }
}

TEST(ScriptcProgram, WritesTheFileOrReportsTheFaultsAndWritesNothing)
{
    testsupport::TempDir dir;
    dir.write("good.script", Utf8(u8"ShowName \"アリス\"\nEnd\n"));
    dir.write("bad.script", std::string("End\nWait 1 2\n"));
    const testsupport::ToolRun good = testsupport::RunTool(
        kTool, testsupport::Quoted(dir / "good.script") + " -o " + testsupport::Quoted(dir / "good.bin"));
    EXPECT_EQ(good.exitCode, 0) << good.output;
    // The sum is the signature of 16 bytes, ShowName with 8 bytes of header, 2 of length and 6 for
    // three double-byte characters, and the bare 8-byte header of End.
    EXPECT_EQ(testsupport::readFile(dir / "good.bin").size(), 16u + 16u + 8u);

    const testsupport::ToolRun bad = testsupport::RunTool(
        kTool, testsupport::Quoted(dir / "bad.script") + " -o " + testsupport::Quoted(dir / "bad.bin"));
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.output.find("bad.script:2:1: error: Wait takes 1 operand, 2 given"), std::string::npos)
        << bad.output;
    EXPECT_FALSE(fs::exists(dir / "bad.bin"));
    // Neither the output nor a half-written file beside it may remain, or a later step could take
    // it for a result.
    EXPECT_FALSE(fs::exists(dir / "bad.bin.partial"));

    const testsupport::ToolRun listing
        = testsupport::RunTool(kTool, "--disassemble " + testsupport::Quoted(dir / "good.bin"));
    EXPECT_EQ(listing.exitCode, 0);
    EXPECT_EQ(listing.output, Utf8(u8"    ShowName \"アリス\"\n    End\n"));

    // Wrong usage has its own exit code, 2, while a source that is missing or has faults gives 1.
    EXPECT_EQ(testsupport::RunTool(kTool, "").exitCode, 2);
    EXPECT_EQ(testsupport::RunTool(kTool, testsupport::Quoted(dir / "missing.script") + " -o x").exitCode, 1);
}

} // namespace
