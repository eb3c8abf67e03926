/*
 * Tests the archive reader with small archives that BuildArchive puts together in memory and the
 * tests write to a temporary directory. An archive is a header with member count and data base, a
 * directory of fixed-size entries, and the members' bytes. The Archive tests run once with the
 * kept directory and once with the scan and expect the same answers, also for damaged, truncated
 * and rewritten files. GetArchive() gives access to state that outlives a test, so the fixture
 * sets it before and restores it after. The KeptDirectory tests check when an ArchiveDirectory
 * still stands for its file.
 */
#include "core/archive.h"
#include "core/archive_directory.h"
#include "support/temp_dir.h"

#include <climits>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// GoogleTest finds this by argument-dependent lookup, so it must stand in the global namespace
// beside ArchiveLookup and not in the unnamed one below.
void PrintTo(ArchiveLookup lookup, std::ostream* os)
{
    *os << (lookup == ArchiveLookup::Directory ? "directory" : "scan");
}

namespace {

using Bytes = std::vector<unsigned char>;

struct Member {
    std::string name;
    std::string bytes;
};

constexpr std::size_t EntryAt(int i)
{
    // With a header of 8 bytes and entries of 136, entry 1 starts at 144. EntryAt(count) is the
    // end of the directory, which BuildArchive also uses as the data base.
    return kArchiveHeaderSize + std::size_t { kArchiveEntrySize } * i;
}

void PutInt32(Bytes& file, std::size_t at, std::int32_t value)
{
    // Stored little-endian. The unsigned copy makes a negative value a plain bit pattern to shift:
    // -1 becomes four bytes 0xFF.
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        file[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// A well-formed archive: directory in order, data back to back from 8 + 136 * count.
Bytes BuildArchive(const std::vector<Member>& members)
{
    const auto count = static_cast<std::int32_t>(members.size());
    // The new bytes are zero, which terminates names shorter than 128 bytes.
    Bytes file(EntryAt(count));
    PutInt32(file, 0, count);
    PutInt32(file, 4, static_cast<std::int32_t>(EntryAt(count)));
    std::int32_t offset = 0;
    for (int i = 0; i < count; ++i) {
        const Member& m = members[i];
        PutInt32(file, EntryAt(i), static_cast<std::int32_t>(m.bytes.size()));
        // Offsets count from the data base and not from the start of the file, so the first member
        // has 0.
        PutInt32(file, EntryAt(i) + 4, offset);
        // A name of 128 bytes fills its field and gets no terminator;
        // NamesOf128BytesOrWithoutNulMatchNothing builds its bad entry this way.
        std::memcpy(file.data() + EntryAt(i) + 8, m.name.data(), std::min<std::size_t>(m.name.size(), 128));
        file.insert(file.end(), m.bytes.begin(), m.bytes.end());
        offset += static_cast<std::int32_t>(m.bytes.size());
    }
    return file;
}

// The bytes `name` loads, or nothing when Load fails.
std::optional<std::string> LoadText(const char* name)
{
    ArchiveFile file;
    if (!GetArchive().Load(file, name))
        return std::nullopt;
    EXPECT_NE(file.data, nullptr);
    // The size is passed because the buffer is padded behind the member and the bytes need not end
    // in a NUL.
    return std::string(reinterpret_cast<const char*>(file.data.get()), static_cast<std::size_t>(file.size));
}

// Every case runs with both lookups: the kept directory must answer as the scan does.
class Archive : public ::testing::TestWithParam<ArchiveLookup> {
protected:
    void SetUp() override
    {
        GetArchive().SetLookup(GetParam());
        GetArchive().archiveIndex = 0;
    }
    void TearDown() override
    {
        GetArchive().SetLookup(ArchiveLookup::Directory);
        GetArchive().archiveIndex = 0;
    }
    void WriteData1(const Bytes& bytes) { dir_.write("data/Data1.dat", bytes); }

    testsupport::TempDir dir_ { true };
};

TEST_P(Archive, NamesMatchExactlyWithBackslashesAsSlashes)
{
    // The last member has a real backslash in its stored name. Backslashes are turned into slashes
    // in the request but not in the entry, so neither spelling of that name reaches it.
    WriteData1(BuildArchive({ { "sys/logo.png", "logo" }, { "model/map/town.x", "town" },
        { "sys/ソ.png", "so" }, { "表\\x", "hyou" } }));
    const struct {
        const char* request;
        std::optional<std::string> bytes;
    } cases[] = {
        { "sys/logo.png", "logo" },
        { "sys\\logo.png", "logo" },
        { "model\\map\\town.x", "town" },
        { "model\\map/town.x", "town" },
        { "SYS/logo.png", std::nullopt },
        { "sys/logo.PNG", std::nullopt },
        { "sys/logo", std::nullopt },
        { "sys/logo.png ", std::nullopt },
        { "", std::nullopt },
        // ソ and 表 end in the byte 0x5C, which is not a backslash there.
        { "sys/ソ.png", "so" },
        { "sys\\ソ.png", "so" },
        { "表\\x", std::nullopt },
        { "表/x", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadText(c.request), c.bytes) << c.request;
}

TEST_P(Archive, LoadFillsNameAndSizeFromTheEntry)
{
    WriteData1(BuildArchive({ { "a", "xyz" }, { "b/c.bin", "12345" } }));
    ArchiveFile file;
    ASSERT_TRUE(GetArchive().Load(file, "b\\c.bin"));
    EXPECT_EQ(file.size, 5);
    // The name comes from the entry, with its slash, and not from the request with the backslash.
    EXPECT_STREQ(file.name, "b/c.bin");
    EXPECT_EQ(std::memcmp(file.data.get(), "12345", 5), 0);
}

TEST_P(Archive, FirstEntryOfANameWinsEvenWhenEmpty)
{
    WriteData1(BuildArchive({ { "dup", "first" }, { "dup", "second" }, { "gap", "" }, { "gap", "later" } }));
    EXPECT_EQ(LoadText("dup"), "first");
    // An empty first entry makes Load fail; the search doesn't go on to the second "gap".
    EXPECT_EQ(LoadText("gap"), std::nullopt);
    ArchiveEntry entry;
    std::int32_t index = -1;
    // FindEntry, unlike Load, can show the empty entry that was found: index 2, behind the two
    // named dup.
    GetArchive().FindEntry(entry, "gap", index);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(entry.size, 0);
    EXPECT_STREQ(entry.name, "gap");
}

TEST_P(Archive, MemberBufferIsRoundedUpTo32BytesAndZeroPadded)
{
    const std::string bytes(33, '\x7E');
    // The second member's bytes directly follow the 33 in the file, so filling the 64-byte buffer
    // straight from there would leave 0x11 where zeros are expected.
    WriteData1(BuildArchive({ { "m33", bytes }, { "next", std::string(40, '\x11') } }));
    ArchiveFile file;
    ASSERT_TRUE(GetArchive().Load(file, "m33"));
    ASSERT_EQ(file.size, 33);
    // The padding is read as well: under the address sanitizer a short buffer shows here.
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(file.data[i], i < 33 ? 0x7E : 0) << i;
    EXPECT_EQ(ArchiveBufferSize(33), 64);
    EXPECT_EQ(ArchiveBufferSize(32), 32);
    EXPECT_EQ(ArchiveBufferSize(1), 32);
}

TEST_P(Archive, ArchiveIndexSelectsTheFile)
{
    WriteData1(BuildArchive({ { "one", "1" } }));
    dir_.write("data/Data2.dat", BuildArchive({ { "two", "2" } }));
    // Index 0 selects Data1.dat and 1 Data2.dat. The return to 0 at the end shows that a directory
    // kept from another file is not used for this one.
    const struct {
        std::int32_t index;
        std::optional<std::string> one;
        std::optional<std::string> two;
    } cases[] = { { 0, "1", std::nullopt }, { 1, std::nullopt, "2" }, { 2, std::nullopt, std::nullopt },
        { -1, std::nullopt, std::nullopt }, { 0, "1", std::nullopt } };
    for (const auto& c : cases) {
        GetArchive().archiveIndex = c.index;
        EXPECT_EQ(LoadText("one"), c.one) << c.index;
        EXPECT_EQ(LoadText("two"), c.two) << c.index;
    }
}

TEST_P(Archive, MissingFileHasNoMembers)
{
    ArchiveEntry entry;
    // Starts at 5 to show that a miss sets the index to 0. That is also the number of the first
    // entry, so the index alone can't tell a miss.
    std::int32_t index = 5;
    GetArchive().FindEntry(entry, "anything", index);
    EXPECT_EQ(entry.size, 0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(GetArchive().ReadEntryData(0), nullptr);
    GetArchive().ReadEntry(entry, 0);
    EXPECT_EQ(entry.size, 0);
    EXPECT_STREQ(entry.name, "");
    EXPECT_EQ(LoadText("anything"), std::nullopt);
}

TEST_P(Archive, FailedLoadLeavesTheFileUntouched)
{
    WriteData1(BuildArchive({ { "present", "here" }, { "empty", "" } }));
    ArchiveFile file;
    ASSERT_TRUE(GetArchive().Load(file, "present"));
    // Comparing addresses shows that the buffer itself stays, not that an equal copy replaced it.
    const std::uint8_t* data = file.data.get();
    for (const char* name : { "absent", "empty" }) {
        EXPECT_FALSE(GetArchive().Load(file, name));
        EXPECT_EQ(file.data.get(), data);
        EXPECT_EQ(file.size, 4);
        EXPECT_STREQ(file.name, "present");
    }
}

TEST_P(Archive, NamesOf128BytesOrWithoutNulMatchNothing)
{
    // 127 bytes are the longest name that leaves room for the NUL in the 128-byte field.
    const std::string longest(127, 'n');
    Bytes file = BuildArchive({ { std::string(128, 'u'), "unterminated" }, { longest, "longest" } });
    WriteData1(file);
    EXPECT_EQ(LoadText(longest.c_str()), "longest");
    EXPECT_EQ(LoadText((longest + "n").c_str()), std::nullopt);
    EXPECT_EQ(LoadText(std::string(128, 'u').c_str()), std::nullopt);
    EXPECT_EQ(LoadText(std::string(127, 'u').c_str()), std::nullopt);
    EXPECT_EQ(LoadText((std::string(128, 'u') + "unterminated").c_str()), std::nullopt);

    ArchiveEntry entry;
    // An entry whose name has no terminator reads as empty, although its size and data are in
    // order.
    GetArchive().ReadEntry(entry, 0);
    EXPECT_EQ(entry.size, 0);
    EXPECT_STREQ(entry.name, "");
}

// A two-member archive broken in one field; which of its members still load.
struct Damage {
    const char* what;
    std::size_t field;
    std::int32_t value;
    bool firstLoads;
    bool secondLoads;
};

constexpr std::size_t kCount = 0;
constexpr std::size_t kDataBase = 4;
// An entry begins with its size, followed by its offset 4 bytes later, so these two fields are at
// 144 and 148.
constexpr std::size_t kSecondSize = EntryAt(1);
constexpr std::size_t kSecondOffset = EntryAt(1) + 4;
// Data base 280; "first" at 0 (4 bytes), "second" at 4 (6 bytes); 290 bytes in all.
const Member kFirst { "first", "AAAA" };
const Member kSecond { "second", "BBBBBB" };
constexpr std::int32_t kFileSize = 290;

TEST_P(Archive, DamagedFieldsReadAsAbsentAndNeverOutsideTheFile)
{
    // Size 7 ends at 280 + 4 + 7 = 291, one past the 290 bytes. A count too large does no harm to
    // the two members, as (290 - 8) / 136 leaves room for just two whole entries. A wrong data
    // base moves both members out of the file.
    const Damage cases[] = {
        { "negative size", kSecondSize, -1, true, false },
        { "most negative size", kSecondSize, INT_MIN, true, false },
        { "huge size", kSecondSize, INT_MAX, true, false },
        { "data one byte past the end", kSecondSize, 7, true, false },
        { "offset past the end", kSecondOffset, kFileSize, true, false },
        { "huge offset", kSecondOffset, INT_MAX, true, false },
        { "negative offset", kSecondOffset, -4, true, false },
        { "data base past the end", kDataBase, kFileSize, false, false },
        { "huge data base", kDataBase, INT_MAX, false, false },
        { "negative data base", kDataBase, -8, false, false },
        { "count larger than the file holds", kCount, 1000, true, true },
        { "largest count", kCount, INT_MAX, true, true },
        { "count one", kCount, 1, true, false },
        { "count zero", kCount, 0, false, false },
        { "negative count", kCount, -1, false, false },
        { "most negative count", kCount, INT_MIN, false, false },
    };
    for (const Damage& c : cases) {
        Bytes file = BuildArchive({ kFirst, kSecond });
        ASSERT_EQ(file.size(), static_cast<std::size_t>(kFileSize));
        PutInt32(file, c.field, c.value);
        WriteData1(file);
        EXPECT_EQ(LoadText("first").has_value(), c.firstLoads) << c.what;
        EXPECT_EQ(LoadText("second").has_value(), c.secondLoads) << c.what;
        if (c.firstLoads) {
            EXPECT_EQ(LoadText("first"), kFirst.bytes) << c.what;
        }
        if (!c.secondLoads) {
            // Access by number must refuse the member just as the search by name does.
            ArchiveEntry entry;
            GetArchive().ReadEntry(entry, 1);
            EXPECT_EQ(entry.size, 0) << c.what;
            EXPECT_EQ(GetArchive().ReadEntryData(1), nullptr) << c.what;
        }
    }
}

// How often `text` occurs in `in`.
int Occurrences(const std::string& in, const std::string& text)
{
    int count = 0;
    for (auto at = in.find(text); at != std::string::npos; at = in.find(text, at + 1))
        ++count;
    return count;
}

TEST_P(Archive, DamageIsReportedOnStderrOncePerFileVersion)
{
    Bytes file = BuildArchive({ kFirst, kSecond });
    PutInt32(file, kSecondSize, -1);
    WriteData1(file);
    testing::internal::CaptureStderr();
    // Three calls follow and the damaged entry is asked for twice, yet one line is to be printed
    // for this version of the file.
    LoadText("first");
    LoadText("second");
    GetArchive().ReadEntryData(1);
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Occurrences(printed, "data/Data1.dat: entry 1 \"second\""), 1) << printed;
    EXPECT_EQ(Occurrences(printed, "\n"), 1) << printed;

    // The second version mends the size but has a wrong count and a wrong offset, and each is
    // reported once.
    PutInt32(file, kCount, 1000);
    PutInt32(file, kSecondSize, 6);
    PutInt32(file, kSecondOffset, 1 << 20);
    file.push_back(0); // another size: a version of its own even within one tick of the clock
    WriteData1(file);
    testing::internal::CaptureStderr();
    LoadText("second");
    printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Occurrences(printed, "1000 entries"), 1) << printed;
    EXPECT_EQ(Occurrences(printed, "offset 1048576"), 1) << printed;

    // An empty member fails to load but is no damage, so nothing may be printed.
    WriteData1(BuildArchive({ kFirst, kSecond, { "empty", "" } }));
    testing::internal::CaptureStderr();
    LoadText("first");
    LoadText("empty");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_P(Archive, TruncatedFilesKeepOnlyWhatTheyHoldWhole)
{
    // The directory ends at 280. Cut there, both entries are whole but their data is gone. With
    // 289 bytes the first member still has its bytes 280 to 283, while the second, 284 to 289,
    // lacks its last one.
    const struct {
        const char* what;
        std::size_t length;
        bool firstLoads;
        bool secondLoads;
    } cases[] = {
        { "empty file", 0, false, false },
        { "half a header", 4, false, false },
        { "one byte short of a header", 7, false, false },
        { "header only", 8, false, false },
        { "cut inside the second entry", EntryAt(1) + 10, false, false },
        { "cut after the directory", EntryAt(2), false, false },
        { "cut inside the second member", kFileSize - 1, true, false },
    };
    for (const auto& c : cases) {
        Bytes file = BuildArchive({ kFirst, kSecond });
        file.resize(c.length);
        WriteData1(file);
        EXPECT_EQ(LoadText("first").has_value(), c.firstLoads) << c.what;
        EXPECT_EQ(LoadText("second").has_value(), c.secondLoads) << c.what;
    }
}

TEST_P(Archive, EntryOutsideTheDirectoryIsEmpty)
{
    WriteData1(BuildArchive({ kFirst, kSecond }));
    for (const std::int32_t index : { -1, 2, INT_MAX, INT_MIN }) {
        ArchiveEntry entry;
        // A value that ReadEntry must overwrite even for an index outside the directory.
        entry.size = 99;
        GetArchive().ReadEntry(entry, index);
        EXPECT_EQ(entry.size, 0) << index;
        EXPECT_STREQ(entry.name, "") << index;
        EXPECT_EQ(GetArchive().ReadEntryData(index), nullptr) << index;
    }
    ArchiveEntry entry;
    GetArchive().ReadEntry(entry, 1);
    EXPECT_EQ(entry.size, 6);
    EXPECT_EQ(entry.offset, 4);
    EXPECT_STREQ(entry.name, "second");
    const ArchiveBuffer data = GetArchive().ReadEntryData(1);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::memcmp(data.get(), "BBBBBB", 6), 0);
}

TEST_P(Archive, RewrittenFileIsReadAgain)
{
    WriteData1(BuildArchive({ { "a", "one" } }));
    EXPECT_EQ(LoadText("a"), "one");
    // The text has the same length, so the entry is the same as before and just the member's bytes
    // differ: they must come from the file again.
    WriteData1(BuildArchive({ { "a", "two" } }));
    EXPECT_EQ(LoadText("a"), "two");
    // Here "a" moves from entry 0 to entry 1, which a directory kept from the old file would get
    // wrong.
    WriteData1(BuildArchive({ { "b", "three" }, { "a", "four" } }));
    EXPECT_EQ(LoadText("a"), "four");
    EXPECT_EQ(LoadText("b"), "three");
    std::filesystem::remove(dir_ / "data/Data1.dat");
    EXPECT_EQ(LoadText("a"), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(BothLookups, Archive,
    ::testing::Values(ArchiveLookup::Directory, ArchiveLookup::Scan),
    [](const auto& info) { return info.param == ArchiveLookup::Directory ? "Directory" : "Scan"; });

// The kept directory stands for one version of the file only.
class KeptDirectory : public ::testing::Test {
protected:
    std::int64_t SettledNow() const
    {
        // One second past the limit, the earliest time at which a directory is trusted; passing it
        // in means no test has to wait. The stamp is dereferenced unchecked, so the file must be
        // written before the call.
        return StampArchiveFile(path_.c_str())->changedSeconds + ArchiveDirectory::kUnsettledSeconds + 1;
    }
    testsupport::TempDir dir_;
    // Uses dir_ and must be declared after it, since members are initialised in order of
    // declaration.
    std::string path_ = (dir_ / "a.dat").string();
};

TEST_F(KeptDirectory, StandsForTheFileUntilItIsReplacedOrRewritten)
{
    dir_.write("a.dat", BuildArchive({ { "x", "1" }, { "x", "2" }, { "y", "3" } }));
    const ArchiveDirectory directory(ArchiveReader(path_.c_str()), SettledNow());
    EXPECT_EQ(directory.Find("x"), 0);
    EXPECT_EQ(directory.Find("y"), 2);
    EXPECT_EQ(directory.Find("z"), -1);
    EXPECT_TRUE(directory.StandsFor(*StampArchiveFile(path_.c_str())));

    // Replaced by another file (another inode).
    dir_.write("b.dat", BuildArchive({ { "x", "1" }, { "x", "2" }, { "y", "3" } }));
    // The new file has the same size and contents, so a comparison of sizes couldn't notice the
    // change.
    std::filesystem::rename(dir_ / "b.dat", path_);
    EXPECT_FALSE(directory.StandsFor(*StampArchiveFile(path_.c_str())));

    // Rewritten in place with another size.
    const ArchiveDirectory again(ArchiveReader(path_.c_str()), SettledNow());
    // Without this the later false would prove nothing, as an unsettled directory also answers
    // false.
    ASSERT_TRUE(again.StandsFor(*StampArchiveFile(path_.c_str())));
    dir_.write("a.dat", BuildArchive({ { "x", "12" } }));
    EXPECT_FALSE(again.StandsFor(*StampArchiveFile(path_.c_str())));
}

TEST_F(KeptDirectory, IsNotTrustedRightAfterTheFileChanged)
{
    dir_.write("a.dat", BuildArchive({ { "x", "1" } }));
    const std::int64_t changed = StampArchiveFile(path_.c_str())->changedSeconds;
    // Exactly at the limit the file still counts as unsettled. Soon after a change another write
    // could leave the same size and time stamp, and the old directory would pass for the new
    // contents.
    const ArchiveDirectory directory(
        ArchiveReader(path_.c_str()), changed + ArchiveDirectory::kUnsettledSeconds);
    EXPECT_FALSE(directory.StandsFor(*StampArchiveFile(path_.c_str())));
}

} // namespace
