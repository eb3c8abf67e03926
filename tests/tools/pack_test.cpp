/*
 * Runs the packer as a separate process on small manifests and source files, then checks the
 * archive it writes both byte by byte and through the archive loader the program itself uses. The
 * fixture lays out two search folders, passes the arguments through a shell, and keeps the exit
 * code and the error text of the latest run. Expected layout: a member count and the offset of the
 * data, then a 136-byte entry per member, then the data without gaps. Manifests are given in
 * UTF-8, while names in the archive are looked up in CP932.
 */
#include "core/archive.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Manifests are UTF-8, while plain literals here are CP932.
std::string Utf8(const char8_t* text)
{
    // Reading char8_t text through a char pointer is allowed and leaves the bytes as they are, so
    // no conversion to CP932 takes place.
    return reinterpret_cast<const char*>(text);
}

std::string Quote(const std::string& arg)
{
    // Within single quotes the shell takes everything literally except the quote itself, which has
    // to close the string, add an escaped quote and open it again: it's becomes 'it'\''s'. This
    // lets paths with spaces, # or $ through unchanged.
    std::string quoted = "'";
    for (const char c : arg)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::int32_t Int32At(const std::vector<unsigned char>& bytes, std::size_t at)
{
    // Goes from the highest byte down, so the bytes A0 01 00 00 give 0x1A0, or 416. The work is
    // done unsigned because shifting into the sign bit is only a matter of bits there.
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | bytes[at + i];
    return static_cast<std::int32_t>(v);
}

std::string ReadText(const fs::path& path)
{
    // Binary mode keeps line ends as written. A file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<std::string> LoadText(const char* name)
{
    ArchiveFile file;
    if (!GetArchive().Load(file, name))
        return std::nullopt;
    // Takes the length from the archive entry, as member data need not end in a zero.
    return std::string(reinterpret_cast<const char*>(file.data.get()), static_cast<std::size_t>(file.size));
}

// Runs the packer in a fresh folder whose data/Data1.dat is the output.
class Pack : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The archive object outlives a single test, so its index is set back before each one.
        GetArchive().archiveIndex = 0;
        dir_.write("assets/a.bin", std::string("from assets"));
        // The same name in both folders, with different contents, shows which folder was searched
        // first.
        dir_.write("assets/shared.bin", std::string("assets wins"));
        dir_.write("gen/shared.bin", std::string("gen loses"));
        dir_.write("gen/g.bin", std::string("generated"));
        dir_.write("gen/empty.bin", std::string());
        fs::create_directories(dir_ / "data");
    }

    // The exit code of pack with these arguments after the standard ones; its stderr in error_.
    int Run(const std::string& manifest, const std::vector<std::string>& extra = {})
    {
        dir_.write("m.manifest", manifest);
        std::vector<std::string> args
            = { "--output", output_.string(), "--manifest", (dir_ / "m.manifest").string(), "--search",
                  (dir_ / "assets").string(), "--search", (dir_ / "gen").string() };
        // Extra arguments come last, so a --search among them is tried after assets and gen.
        args.insert(args.end(), extra.begin(), extra.end());
        return RunWith(args);
    }

    int RunWith(const std::vector<std::string>& args)
    {
        std::string command = Quote(VALNERIA_PACK_TOOL);
        for (const std::string& arg : args)
            command += " " + Quote(arg);
        command += " 2>" + Quote((dir_ / "stderr.txt").string());
        const int status = std::system(command.c_str());
        error_ = ReadText(dir_ / "stderr.txt");
        // A command that did not exit normally gives -1, which keeps it from being taken for a
        // success.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    testsupport::TempDir dir_ { true };
    // Built from dir_, so it has to be declared after it: members are initialized in order of
    // declaration.
    fs::path output_ = dir_ / "data/Data1.dat";
    std::string error_;
};

TEST_F(Pack, WritesMembersInManifestOrderWithContiguousData)
{
    // Covers a CRLF line end, an indented comment and a line starting with a tab. In CP932 the
    // second byte of both ソ and 表 is 0x5C, the backslash, so code that treats names bytewise as
    // paths would damage the last one.
    const std::string manifest = Utf8(u8"# the demo\n"
                                      u8"\n"
                                      u8"sys/a.png a.bin\r\n"
                                      u8"   # indented comment\n"
                                      u8"\tscript/g.bin   g.bin\n"
                                      u8"テスト/ソ表.bin shared.bin\n");
    ASSERT_EQ(Run(manifest), 0) << error_;
    const std::vector<unsigned char> bytes = testsupport::readFile(output_);
    ASSERT_GE(bytes.size(), 8u + 3 * 136);
    EXPECT_EQ(Int32At(bytes, 0), 3);
    EXPECT_EQ(Int32At(bytes, 4), 8 + 3 * 136);
    const struct {
        const char* name;
        std::string data;
    } members[] = { { "sys/a.png", "from assets" }, { "script/g.bin", "generated" },
        { "テスト/ソ表.bin", "assets wins" } };
    // Offsets count from the start of the data, not of the file. The members hold 11, 9 and 11
    // bytes, giving offsets 0, 11 and 20 and a file of 416 + 31 = 447 bytes.
    std::int32_t offset = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t entry = 8 + 136 * i;
        EXPECT_EQ(Int32At(bytes, entry), static_cast<std::int32_t>(members[i].data.size())) << i;
        EXPECT_EQ(Int32At(bytes, entry + 4), offset) << i;
        // Zero-filled and compared at its full 128 bytes, so the padding after the name must be
        // zero as well.
        char name[128] = {};
        std::memcpy(name, members[i].name, std::strlen(members[i].name));
        EXPECT_EQ(std::memcmp(bytes.data() + entry + 8, name, sizeof name), 0) << i;
        EXPECT_EQ(LoadText(members[i].name), members[i].data) << i;
        offset += static_cast<std::int32_t>(members[i].data.size());
    }
    EXPECT_EQ(bytes.size(), static_cast<std::size_t>(8 + 3 * 136 + offset));
}

TEST_F(Pack, EmptyManifestGivesAnArchiveWithoutMembers)
{
    ASSERT_EQ(Run("# nothing yet\n"), 0) << error_;
    // Just the header: no members, and data that would start at byte 8.
    EXPECT_EQ(testsupport::readFile(output_), (std::vector<unsigned char> { 0, 0, 0, 0, 8, 0, 0, 0 }));
}

TEST_F(Pack, EmptySourceGivesAnEntryThatLoadsNothing)
{
    ASSERT_EQ(Run("empty empty.bin\nafter a.bin\n"), 0) << error_;
    // The entry exists with size 0, but loading it reports failure. The member after it must still
    // be found.
    EXPECT_EQ(LoadText("empty"), std::nullopt);
    EXPECT_EQ(LoadText("after"), "from assets");
}

TEST_F(Pack, RefusesBadManifestsWithoutWritingTheArchive)
{
    // The longest name that fits, leaving one byte of the 128-byte field for a zero. The cases
    // below add one "n" to go over the limit.
    const std::string longName(127, 'n');
    std::string kanjiName; // 64 double-byte characters: 128 bytes in CP932
    // These characters take 192 bytes in the UTF-8 manifest, so the "128 bytes" in the message
    // shows that the length is measured after conversion.
    for (int i = 0; i < 64; ++i)
        kanjiName += Utf8(u8"字");
    const struct {
        const char* what;
        std::string manifest;
        const char* message;
    } cases[] = {
        { "missing source", "a missing.bin\n", "missing.bin" },
        { "name of 128 bytes", longName + "n a.bin\n", "128 bytes" },
        { "name of 128 CP932 bytes", kanjiName + " a.bin\n", "128 bytes" },
        { "duplicate name", "a a.bin\nb g.bin\na g.bin\n", "duplicate" },
        { "character outside CP932", Utf8(u8"\U0001F600 a.bin\n"), "CP932" },
        { "invalid UTF-8", "\xFF\xFE a.bin\n", "CP932" },
        { "one field", "lonely\n", "member-name source-path" },
        { "three fields", "a a.bin extra\n", "member-name source-path" },
    };
    for (const auto& c : cases) {
        // Removed before each run so that an archive found afterwards can only come from that run.
        fs::remove(output_);
        EXPECT_NE(Run(c.manifest), 0) << c.what;
        EXPECT_NE(error_.find(c.message), std::string::npos) << c.what << ": " << error_;
        EXPECT_NE(error_.find("m.manifest:"), std::string::npos) << c.what << ": " << error_;
        EXPECT_FALSE(fs::exists(output_)) << c.what;
    }
    ASSERT_EQ(Run(longName + " a.bin\n"), 0) << error_;
    EXPECT_EQ(LoadText(longName.c_str()), "from assets");
}

TEST_F(Pack, DuplicatesNeedTheFlagAndTheFirstWins)
{
    ASSERT_EQ(Run("dup a.bin\ndup g.bin\n", { "--allow-duplicates" }), 0) << error_;
    // Both entries are kept in the file; it is the loader that settles on the first.
    EXPECT_EQ(Int32At(testsupport::readFile(output_), 0), 2);
    EXPECT_EQ(LoadText("dup"), "from assets");
}

TEST_F(Pack, RefusesBadCommandLines)
{
    dir_.write("m.manifest", std::string("a a.bin\n"));
    const std::string manifest = (dir_ / "m.manifest").string();
    const std::string out = output_.string();
    const std::string search = (dir_ / "assets").string();
    // Beyond the empty list, each required option is left out once, then come a --search without
    // its value, an unknown option and a manifest that does not exist. The manifest written above
    // is valid, so the arguments alone cause the failures.
    const std::vector<std::string> cases[] = {
        {},
        { "--manifest", manifest, "--search", search },
        { "--output", out, "--search", search },
        { "--output", out, "--manifest", manifest },
        { "--output", out, "--manifest", manifest, "--search" },
        { "--output", out, "--manifest", manifest, "--search", search, "--bogus" },
        { "--output", out, "--manifest", (dir_ / "none.manifest").string(), "--search", search },
    };
    for (const auto& args : cases) {
        EXPECT_NE(RunWith(args), 0) << args.size();
        EXPECT_FALSE(error_.empty());
        EXPECT_FALSE(fs::exists(output_));
    }
}

TEST_F(Pack, DepfileListsTheManifestAndEverySourceRead)
{
    dir_.write("odd dir#$/c.bin", std::string("odd"));
    const fs::path depfile = dir_ / "out.d";
    ASSERT_EQ(Run("a a.bin\nb shared.bin\nc c.bin\n",
                  { "--search", (dir_ / "odd dir#$").string(), "--depfile", depfile.string() }),
        0)
        << error_;
    // The manifest comes first, then the sources in manifest order, with shared.bin listed just
    // from assets, where it was found. The temporary folder's own path goes in unescaped, so the
    // match relies on it having none of those characters.
    const std::string expected = output_.string() + ": \\\n  " + (dir_ / "m.manifest").string() + " \\\n  "
        + (dir_ / "assets" / "a.bin").string() + " \\\n  " + (dir_ / "assets" / "shared.bin").string()
        + " \\\n  " + dir_.path().string() + "/odd\\ dir\\#$$/c.bin\n";
    EXPECT_EQ(ReadText(depfile), expected);
}

} // namespace
