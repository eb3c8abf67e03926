// The map placement compiler: text form to placement files and back.
#include "support/temp_dir.h"
#include "support/tool_run.h"

#include <bit>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using testsupport::Quoted;
using testsupport::ToolRun;

using Bytes = std::vector<unsigned char>;

const fs::path kArenaSource = fs::path(VALNERIA_SOURCE_DIR) / "assets/maps/arena.map";
// The arena file the build has already produced from kArenaSource; it must exist before these
// tests run, since they only read it.
const fs::path kArenaBuilt = fs::path(VALNERIA_BUILD_DIR) / "gen/map/arena.dat";

std::uint32_t Word(const Bytes& bytes, std::size_t at)
{
    // Puts the word together lowest byte first, so 07 00 00 00 reads as 7. Each byte is widened to
    // unsigned before its shift, as a high byte of 0x80 or more would not fit a signed int.
    // Nothing checks the range, so callers assert the file size first.
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16
        | std::uint32_t(bytes[at + 3]) << 24;
}

std::int32_t Int(const Bytes& bytes, std::size_t at)
{
    return static_cast<std::int32_t>(Word(bytes, at));
}

// Field `field` (0 to 11: kind, index, table, position x y z w, rotation x y z w, reserved) of record i.
std::uint32_t FieldBits(const Bytes& bytes, int record, int field)
{
    // Records of 12 words follow the 4-byte count, so field 7 of record 1 lies at 4 + 48 + 28 =
    // 80. The file stores index before table, while a text line gives table before index.
    return Word(bytes, 4 + 48 * static_cast<std::size_t>(record) + 4 * static_cast<std::size_t>(field));
}

float Float(const Bytes& bytes, int record, int field)
{
    // Keeps the stored bits, but comparing floats treats -0 as equal to 0 and a NaN as unequal to
    // itself. Tests that care about those values compare FieldBits instead.
    return std::bit_cast<float>(FieldBits(bytes, record, field));
}

// Runs the compiler as a separate process on files in a temporary folder. Compile and Dump write
// an input file and go through Run, which replaces output_; Output and DumpText then read what the
// tool left behind. Messages must be checked before the next run overwrites them.
class Mapc : public ::testing::Test {
protected:
    // Compiles `text`; the exit code, with the tool's messages in output_.
    int Compile(const std::string& text, const std::string& flags = "")
    {
        dir_.write("in.map", text);
        // Several tests compile more than once in the same folder. Without this, an earlier
        // out.dat could pass for the result of a later compile that failed.
        fs::remove(dir_ / "out.dat");
        return Run(flags + " " + Quoted(dir_ / "in.map") + " " + Quoted(dir_ / "out.dat"));
    }

    int Dump(const Bytes& bytes)
    {
        // Unlike out.dat, an earlier dump.map is not removed here, so the exit code has to be
        // checked before DumpText is used.
        dir_.write("in.dat", bytes);
        return Run("--dump " + Quoted(dir_ / "in.dat") + " " + Quoted(dir_ / "dump.map"));
    }

    int Run(const std::string& arguments)
    {
        const ToolRun run = testsupport::RunTool(VALNERIA_MAPC_TOOL, arguments);
        output_ = run.output;
        return run.exitCode;
    }

    Bytes Output() const { return testsupport::readFile(dir_ / "out.dat"); }
    std::string DumpText() const
    {
        const Bytes text = testsupport::readFile(dir_ / "dump.map");
        return std::string(text.begin(), text.end());
    }

    // The bytes that `text` compiles to; empty, with a test failure, when it does not.
    Bytes Compiled(const std::string& text, const std::string& flags = "")
    {
        // An EXPECT, because gtest's fatal assertions cannot be used in a function that returns a
        // value. The test carries on after a failure, so callers that index the bytes assert their
        // size.
        EXPECT_EQ(Compile(text, flags), 0) << output_;
        return Output();
    }

    testsupport::TempDir dir_;
    std::string output_;
};

TEST_F(Mapc, CompilesNamesAndNumbersToTheRecords)
{
    // Mixes the layouts a line may have: blank, comment only, comment after a record, leading tab,
    // runs of spaces, and a last line without a newline. Names and numbers are both used, so "2 0
    // 17" means kind 2, table 0, index 17.
    const Bytes bytes = Compiled("# a comment line\n"
                                 "\n"
                                 "map stage 7   1.5 -2 3e2   0 0 0   # a comment after a record\n"
                                 "2 0 17  10 0 -5   0.25 90deg -45.5deg\n"
                                 "\tplayer  chara  0  0 0 0  0 0 0\n"
                                 "map sphere 0  -120 0 -120  0 0 0");
    ASSERT_EQ(bytes.size(), 4u + 4 * 48);
    EXPECT_EQ(Int(bytes, 0), 4);
    EXPECT_EQ(FieldBits(bytes, 0, 0), 0u); // map
    EXPECT_EQ(FieldBits(bytes, 0, 1), 7u);
    EXPECT_EQ(FieldBits(bytes, 0, 2), 3u); // stage
    EXPECT_EQ(Float(bytes, 0, 3), 1.5f);
    EXPECT_EQ(Float(bytes, 0, 4), -2.0f);
    EXPECT_EQ(Float(bytes, 0, 5), 300.0f);
    EXPECT_EQ(Float(bytes, 0, 6), 1.0f);
    // The text has no place for the two w components or the reserved word; the compiler fills in
    // 1, 1 and 0 itself.
    EXPECT_EQ(Float(bytes, 0, 9), 0.0f);
    EXPECT_EQ(Float(bytes, 0, 10), 1.0f);
    EXPECT_EQ(FieldBits(bytes, 0, 11), 0u);

    EXPECT_EQ(FieldBits(bytes, 1, 0), 2u);
    EXPECT_EQ(FieldBits(bytes, 1, 1), 17u);
    EXPECT_EQ(FieldBits(bytes, 1, 2), 0u);
    EXPECT_EQ(Float(bytes, 1, 7), 0.25f);
    // The expected angle is worked out in double and narrowed once at the end. The comparison is
    // exact, so converting degrees in float arithmetic could miss it by the last bit.
    EXPECT_EQ(Float(bytes, 1, 8), static_cast<float>(std::numbers::pi / 2));
    EXPECT_EQ(Float(bytes, 1, 9), static_cast<float>(-45.5 * std::numbers::pi / 180));

    EXPECT_EQ(FieldBits(bytes, 2, 0), 1u); // player
    EXPECT_EQ(FieldBits(bytes, 3, 2), 1u); // sphere
    EXPECT_EQ(Float(bytes, 3, 5), -120.0f);
}

TEST_F(Mapc, AnEmptyMapHoldsACountOfZero)
{
    EXPECT_EQ(Compiled("# nothing placed\n"), (Bytes { 0, 0, 0, 0 }));
}

struct ErrorCase {
    std::string text;
    // Leaves out the path of the input file, which differs from run to run; the test puts it in
    // front.
    std::string message; // "line:column: text"
};

TEST_F(Mapc, MistakesAreReportedAtTheirLineAndColumnAndWriteNothing)
{
    const std::string zeros = " 0 0 0 0 0 0";
    // Columns start at 1 and point at the offending field: in "map stage 38" the index follows ten
    // characters, so it is at 11. With too many fields the column is that of the tenth; with too
    // few it is the one just past the last field, 22 for a text that ends at column 21.
    const ErrorCase cases[] = {
        { "3 stage 0" + zeros, "1:1: kind 3 is none of map (0), player (1) and chara (2)" },
        { "monster chara 0" + zeros, "1:1: \"monster\" is not a kind (map, player, chara or a number)" },
        { "map 2 0" + zeros, "1:5: table 2 is none of chara (0), sphere (1), stage (3) and weapon (4)" },
        { "map stages 0" + zeros,
            "1:5: \"stages\" is not a table (chara, sphere, stage, weapon or a number)" },
        { "map stage 38" + zeros, "1:11: model index 38 is outside the stage table (rows 0 to 37)" },
        { "chara chara -1" + zeros, "1:13: model index -1 is outside the chara table (rows 0 to 55)" },
        { "player weapon 1" + zeros, "1:15: model index 1 is outside the weapon table (rows 0 to 0)" },
        { "map stage 1.5" + zeros, "1:11: \"1.5\" is not a whole number" },
        { "map stage 4294967296" + zeros, "1:11: \"4294967296\" is outside the 32-bit range" },
        { "map stage 0 0 nan 0 0 0 0", "1:15: \"nan\" is not a finite number" },
        { "map stage 0 0 0 -inf 0 0 0", "1:17: \"-inf\" is not a finite number" },
        { "map stage 0 1e39 0 0 0 0 0", "1:13: \"1e39\" is outside the float range" },
        { "map stage 0 0 0 0 0 1e300deg 0", "1:21: \"1e300deg\" is not a finite number" },
        { "map stage 0 0 0 0 0 0 1,5", "1:23: \"1,5\" is not a number" },
        { "map stage 0 0 0 0 0 0 deg", "1:23: \"deg\" is not a number" },
        { "map stage 0 90deg 0 0 0 0 0", "1:13: degrees (\"90deg\") are for rotations only" },
        { "map stage 0 0 0 0 0 0 0 0",
            "1:25: a record (kind, table, model index, x y z, pitch yaw roll) has 9 fields; this line has "
            "10" },
        { "map stage 0 0 0 0 0 0  # one short",
            "1:22: a record (kind, table, model index, x y z, pitch yaw roll) has 9 fields; this line has "
            "8" },
        { "raw 0 3 0  0 0 0 1  0 0 0 1  0",
            "1:1: \"raw\" lines write fields unchecked; they need --allow-raw" },
        { "\n  count 2", "2:3: \"count\" lines write fields unchecked; they need --allow-raw" },
    };
    for (const ErrorCase& c : cases) {
        EXPECT_EQ(Compile(c.text), 1) << c.text;
        // Compares the entire output, so a second message caused by the same mistake would fail
        // the case too.
        EXPECT_EQ(output_, (dir_ / "in.map").string() + ":" + c.message + "\n") << c.text;
        EXPECT_FALSE(fs::exists(dir_ / "out.dat")) << c.text;
    }
}

// Columns count characters: the U+00E4 of the third line is two bytes in UTF-8.
TEST_F(Mapc, EveryMistakeOfAFileIsReported)
{
    EXPECT_EQ(Compile("map stage 99 0 0 0 0 0 0  # \xC3\xA4\n"
                      "map stage 0 0 0 0 0 0 0\n"
                      "pl\xC3\xA4yer chara 0 x 0 0 0 0 y\n"),
        1);
    const std::string in = (dir_ / "in.map").string();
    EXPECT_EQ(output_,
        in + ":1:11: model index 99 is outside the stage table (rows 0 to 37)\n" + in
            + ":3:1: \"pl\xC3\xA4yer\" is not a kind (map, player, chara or a number)\n" + in
            + ":3:16: \"x\" is not a number\n" + in + ":3:26: \"y\" is not a number\n");
}

TEST_F(Mapc, RawLinesWriteAnyFieldWithAllowRaw)
{
    // The count line overrides the number of records: 5 is stored although two follow. The raw
    // values are ones that ordinary lines refuse or that are easily lost, namely a NaN with its
    // own payload, negative zero, the smallest subnormal and the infinities. Hence most checks
    // below are on bits.
    const Bytes bytes = Compiled("count 5\n"
                                 "raw 9 2 -1   0x7fc01234 -0 1e-45 2   inf -inf 90deg 0   77\n"
                                 "raw map stage 0   0 0 0 1   0 0 0 1   0\n",
        "--allow-raw");
    ASSERT_EQ(bytes.size(), 4u + 2 * 48);
    EXPECT_EQ(Int(bytes, 0), 5);
    EXPECT_EQ(FieldBits(bytes, 0, 0), 9u);
    EXPECT_EQ(FieldBits(bytes, 0, 1), 0xFFFFFFFFu); // model index -1
    EXPECT_EQ(FieldBits(bytes, 0, 2), 2u); // table choice
    EXPECT_EQ(FieldBits(bytes, 0, 3), 0x7FC01234u);
    EXPECT_EQ(FieldBits(bytes, 0, 4), 0x80000000u);
    // 1e-45 is nearest to the smallest positive float, about 1.4e-45, whose bit pattern is 1.
    EXPECT_EQ(FieldBits(bytes, 0, 5), 0x00000001u);
    EXPECT_EQ(Float(bytes, 0, 6), 2.0f);
    EXPECT_EQ(FieldBits(bytes, 0, 7), 0x7F800000u);
    EXPECT_EQ(FieldBits(bytes, 0, 8), 0xFF800000u);
    EXPECT_EQ(Float(bytes, 0, 9), static_cast<float>(std::numbers::pi / 2));
    EXPECT_EQ(FieldBits(bytes, 0, 11), 77u);

    EXPECT_EQ(Compile("count 1\ncount 2\n", "--allow-raw"), 1);
    EXPECT_EQ(output_, (dir_ / "in.map").string() + ":2:1: a second count line\n");
    EXPECT_EQ(Compile("raw 0 3 0  0x7fc0 0 0 1  0 0 0 1  0\n", "--allow-raw"), 1);
    EXPECT_EQ(output_,
        (dir_ / "in.map").string()
            + ":1:12: \"0x7fc0\" is not a float bit pattern (0x and eight hex digits)\n");
}

TEST_F(Mapc, TheDemoArenaDumpsToOrdinaryTextThatCompilesToTheSameBytes)
{
    const Bytes source = testsupport::readFile(kArenaSource);
    const Bytes compiled = Compiled(std::string(source.begin(), source.end()));
    // Ties the tool under test to the build's output: editing arena.map without rebuilding makes
    // this fail.
    EXPECT_EQ(compiled, testsupport::readFile(kArenaBuilt)) << "the build's copy differs";

    ASSERT_EQ(Dump(compiled), 0) << output_;
    const std::string text = DumpText();
    // Looks for the letters anywhere in the dump, comments included, so the dump must not mention
    // them even in a heading.
    EXPECT_EQ(text.find("raw"), std::string::npos) << text;
    // The spacing is part of the match, so a change to the dump's column widths has to be made
    // here as well.
    EXPECT_NE(text.find("player chara    0   100 5 100   0 0 0"), std::string::npos) << text;
    EXPECT_EQ(Compiled(text), compiled);
}

TEST_F(Mapc, AMalformedFileDumpsToRawTextThatCompilesToTheSameBytes)
{
    // The count of -3 disagrees with the three records, so the dump has to find them by the length
    // of the file. Index 56 is one past the last chara row and needs a raw line, while the last
    // record, with index 55, can be an ordinary one.
    const Bytes original
        = Compiled("count -3\n"
                   "raw 9 2 -1   0x7fc01234 -0 1e-45 2   inf -inf 1e30 0   77\n"
                   "raw chara chara 56   1 2 3 1   0 0 0 1   0\n" // an index outside the table
                   "chara chara 55   1 2 3   0.1 0.2 0.3\n",
            "--allow-raw");
    ASSERT_EQ(Dump(original), 0) << output_;
    const std::string text = DumpText();
    EXPECT_NE(text.find("count -3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("raw 9      2       -1   0x7fc01234 -0 1e-45 2"), std::string::npos) << text;
    // The leading newline proves that the line does not begin with "raw". Printing 0.1 rather than
    // a longer decimal still gives the same float when read back.
    EXPECT_NE(text.find("\nchara  chara   55   1 2 3   0.1 0.2 0.3\n"), std::string::npos) << text;
    EXPECT_EQ(Compiled(text, "--allow-raw"), original);
    // Without the flag the dumped text is refused, since it holds count and raw lines.
    EXPECT_EQ(Compile(text), 1);
}

TEST_F(Mapc, DumpLeavesOutBytesAfterTheLastWholeRecordAndRefusesAFileWithoutACount)
{
    const Bytes whole = Compiled("map stage 0  0 0 0  0 0 0\n");
    Bytes longer = whole;
    // One record makes 4 + 48 = 52 bytes; the seven extra ones are too few for another record, so
    // the dump succeeds with a notice and recompiles to the 52.
    longer.insert(longer.end(), { 1, 2, 3, 4, 5, 6, 7 });
    ASSERT_EQ(Dump(longer), 0);
    EXPECT_NE(output_.find("the 7 bytes after the last whole record are left out"), std::string::npos)
        << output_;
    EXPECT_EQ(Compiled(DumpText()), whole);

    EXPECT_EQ(Dump({ 1, 0, 0 }), 1);
    EXPECT_NE(output_.find("is 3 bytes long, shorter than its 4-byte record count"), std::string::npos)
        << output_;
}

TEST_F(Mapc, WrongCommandLinesPrintTheUsage)
{
    // Exit code 2 is for arguments that cannot be understood, 1 for a well-formed command that
    // fails, such as the missing input below.
    for (const std::string arguments :
        { "", "only-one.map", "--dump", "--dump --allow-raw a.dat", "--fast a b" }) {
        EXPECT_EQ(Run(arguments), 2) << arguments;
        EXPECT_NE(output_.find("usage: mapc"), std::string::npos) << arguments;
    }
    EXPECT_EQ(Run(Quoted(dir_ / "missing.map") + " " + Quoted(dir_ / "out.dat")), 1);
    EXPECT_NE(output_.find("cannot read"), std::string::npos);
}

} // namespace
