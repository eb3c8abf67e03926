/*
 * Exercises reading the start of a file, making a folder and replacing a file durably, each on
 * real files in a temporary folder. Failures come back as a step text and an errno value, and the
 * tests compare these. The durable write fills a temporary file beside the target and renames it
 * over the target, so the failure tests block that write, cut it short or fill the disk, then
 * check that the old bytes are still there and no temporary file is left.
 */
#include "platform/os/file_io.h"
#include "support/file_size_limit.h"
#include "support/small_file_system.h"
#include "support/temp_dir.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes Pattern(std::size_t size, std::uint8_t seed)
{
    // The bytes climb by 13 modulo 256, so seed 1 gives 1, 14, 27, 40. Another seed changes every
    // byte, which tells old contents from new when the sizes are equal.
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 13);
    return bytes;
}

class OsFileIo : public testing::Test {
protected:
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    Bytes Stored(const std::string& name) const { return testsupport::readFile(dir / name); }

    testsupport::TempDir dir;
};

TEST_F(OsFileIo, ReadsTheStartOfAFileOrSaysWhyNot)
{
    dir.write("ten", Pattern(10, 1));
    fs::create_directory(dir / "folder");
    struct Case {
        const char* name;
        std::size_t limit;
        Bytes bytes;
        const char* step;
        int error;
    };
    // A limit above the file's size is no error: 4496 on the ten-byte file yields ten bytes. A
    // folder can be opened but not read, hence its different step.
    const Case cases[] = {
        { "ten", 4, Pattern(4, 1), nullptr, 0 },
        { "ten", 10, Pattern(10, 1), nullptr, 0 },
        { "ten", 4496, Pattern(10, 1), nullptr, 0 },
        { "absent", 4, {}, "cannot be opened", ENOENT },
        { "folder", 4, {}, "cannot be read", EISDIR },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.limit));
        // The stale byte must disappear in every case, also on failure, where the result is empty.
        Bytes bytes = { 9 };
        const plat::FileFailure failure = plat::ReadFileStart(Path(c.name), c.limit, bytes);
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_STREQ(failure.step, c.step);
        EXPECT_EQ(failure.error, c.error);
    }
}

TEST_F(OsFileIo, MakesAMissingFolderKeepsAFolderAndRefusesAFileInItsPlace)
{
    // A failure converts to true, so false here means success.
    EXPECT_FALSE(plat::MakeFolder(Path("made")));
    EXPECT_TRUE(fs::is_directory(dir / "made"));
    // A file inside shows that the second call leaves the existing folder's contents alone.
    dir.write("made/kept", Pattern(3, 0));
    EXPECT_FALSE(plat::MakeFolder(Path("made")));
    EXPECT_EQ(Stored("made/kept"), Pattern(3, 0));

    dir.write("file", Pattern(3, 0));
    const plat::FileFailure inTheWay = plat::MakeFolder(Path("file"));
    EXPECT_STREQ(inTheWay.step, "the folder cannot be made");
    EXPECT_EQ(inTheWay.error, ENOTDIR);
    const plat::FileFailure noParent = plat::MakeFolder(Path("absent/child"));
    EXPECT_EQ(noParent.error, ENOENT);
}

TEST_F(OsFileIo, ADurableWriteReplacesTheFileAndLeavesNoTemporaryFile)
{
    dir.write("slot", Pattern(100, 1));
    // The leftover is longer than the new contents, so any of it that survived would show as bytes
    // after the first 4496.
    dir.write("slot.tmp", Pattern(9000, 2)); // left by a save that was killed
    const plat::DurableWrite written = plat::WriteFileDurably(Path("slot"), Pattern(4496, 3));
    EXPECT_FALSE(written.failure);
    EXPECT_FALSE(written.unflushedFolder);
    EXPECT_EQ(Stored("slot"), Pattern(4496, 3));
    EXPECT_FALSE(fs::exists(dir / "slot.tmp"));

    EXPECT_FALSE(plat::WriteFileDurably(Path("new"), Pattern(5, 4)).failure) << "a file that did not exist";
    EXPECT_EQ(Stored("new"), Pattern(5, 4));
}

struct FailingWrite {
    const char* name;
    std::function<void(testsupport::TempDir&)> arrange;
    std::size_t fileSizeLimit; // 0: none
    const char* step;
    int error;
};

void PrintTo(const FailingWrite& c, std::ostream* out)
{
    *out << c.name;
}

class OsFileIoFailure : public OsFileIo, public testing::WithParamInterface<FailingWrite> { };

// Every failure before the rename leaves the old file as it was, and no temporary file.
TEST_P(OsFileIoFailure, LeavesTheOldFileWholeAndNoTemporaryFile)
{
    const FailingWrite& c = GetParam();
    dir.write("slot", Pattern(4496, 1));
    c.arrange(dir);
    plat::DurableWrite written;
    {
        // The limit covers only the write and is lifted at the end of this block, before the
        // checks.
        std::unique_ptr<testsupport::FileSizeLimit> limit;
        if (c.fileSizeLimit)
            limit = std::make_unique<testsupport::FileSizeLimit>(c.fileSizeLimit);
        written = plat::WriteFileDurably(Path("slot"), Pattern(4496, 2));
    }
    EXPECT_STREQ(written.failure.step, c.step);
    EXPECT_EQ(written.failure.error, c.error);
    EXPECT_EQ(Stored("slot"), Pattern(4496, 1));
    // One case puts a folder at this path itself, so only a regular file counts as left behind.
    EXPECT_FALSE(fs::is_regular_file(dir / "slot.tmp"));
}

// The limit of 1000 stops the 4496-byte write partway, whereas the folder case fails before a byte
// is written. The names become test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, OsFileIoFailure,
    testing::Values(FailingWrite { "AFolderWhereTheTemporaryFileGoes",
                        [](testsupport::TempDir& d) { fs::create_directory(d / "slot.tmp"); }, 0,
                        "the temporary file cannot be made", EISDIR },
        FailingWrite { "AWriteStoppedByTheFileSizeLimit", [](testsupport::TempDir&) {}, 1000,
            "the temporary file cannot be written", EFBIG }),
    [](const testing::TestParamInfo<FailingWrite>& info) { return info.param.name; });

TEST_F(OsFileIo, AFolderInTheFilesPlaceIsNotReplaced)
{
    // The temporary file can be written in full here; it is the rename that fails, since a file
    // cannot replace a folder.
    dir.write("slot/inside", Pattern(3, 1));
    const plat::DurableWrite written = plat::WriteFileDurably(Path("slot"), Pattern(4496, 2));
    EXPECT_STREQ(written.failure.step, "the temporary file cannot replace the file");
    EXPECT_EQ(Stored("slot/inside"), Pattern(3, 1));
    EXPECT_FALSE(fs::exists(dir / "slot.tmp"));
}

// A full disk: in a child process, a 64 KiB memory file system holds the old file and a filler
// that takes the rest of its room. Exit codes: 0 the old file stayed whole, others a fault.
int SaveOnAFullDisk(const std::string& at)
{
    // Expectations that fail in a child process do not reach the parent's results, so each check
    // has its own exit code.
    const std::string slot = at + "/slot";
    if (plat::WriteFileDurably(slot, Pattern(4496, 1)).failure)
        return 1;
    if (!testsupport::FillDisk(at + "/filler"))
        return 2;
    const plat::DurableWrite written = plat::WriteFileDurably(slot, Pattern(4496, 2));
    std::fprintf(stderr, "full disk: %s: %s\n", written.failure.step, std::strerror(written.failure.error));
    if (written.failure.error != ENOSPC)
        return 3;
    if (testsupport::readFile(slot) != Pattern(4496, 1))
        return 4;
    return fs::exists(slot + ".tmp") ? 5 : 0;
}

TEST_F(OsFileIo, AFullDiskLeavesTheOldFileWhole)
{
    const std::string disk = Path("disk");
    fs::create_directory(disk);
    const int code
        = testsupport::RunOnSmallFileSystem(disk, 64 * 1024, [&] { return SaveOnAFullDisk(disk); });
    if (code == testsupport::kCannotMount)
        GTEST_SKIP() << "no small file system can be mounted here";
    EXPECT_EQ(code, 0);
}

} // namespace
