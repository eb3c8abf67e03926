#include "../scenes/slot_fixture.h"
#include "platform/os/crt_random.h"
#include "scenes/slot_file.h"
#include "support/temp_dir.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Slot files between processes: one process saves, a second one reads; a save killed at
// any instant. The second process is this test binary started again with the job in
// VALNERIA_SLOT_CHILD; it runs the job from the working folder it is given and ends before
// any test runs.
namespace {

using namespace slottest;

constexpr int kSlot = 7;
constexpr const char* kJobVariable = "VALNERIA_SLOT_CHILD";

// The two files the saving child alternates between; the first is the one it replaces.
SaveSlotFile OldFile()
{
    return DistinctSlotFile();
}

SaveSlotFile NewFile()
{
    SaveSlotFile file = DistinctSlotFile();
    file.status.gold = 123456;
    file.data.quests[39].clearCount = 9;
    file.header.minute = 59;
    return file;
}

// Reads the slot as a load does and prints every field, one "name hex" line each.
[[noreturn]] void DumpSlot()
{
    SaveSlotFile file;
    if (!ReadSlotFile(kSlot, file))
        _exit(1);
    for (const FieldRow& row : SlotFieldTable())
        std::printf("%s %s\n", row.name.c_str(), Hex(row.bytes(file)).c_str());
    std::fflush(stdout);
    _exit(0);
}

// Says it is ready on stdout, then saves the new and the old file in turn until killed,
// saying "saved" after each save.
[[noreturn]] void SaveForEver()
{
    const SaveSlotFile files[2] = { NewFile(), OldFile() };
    std::printf("ready\n");
    std::fflush(stdout);
    for (int i = 0;; i ^= 1) {
        if (!WriteSlotFile(kSlot, files[i]))
            _exit(1);
        std::printf("saved\n");
        std::fflush(stdout);
    }
}

bool RunChildJob()
{
    const char* job = std::getenv(kJobVariable);
    if (!job)
        return false;
    if (std::strcmp(job, "dump") == 0)
        DumpSlot();
    if (std::strcmp(job, "save") == 0)
        SaveForEver();
    _exit(2);
}

[[maybe_unused]] const bool childRan = RunChildJob();

// This binary started again with a job, in the working folder, its stdout on a pipe.
class Child {
public:
    explicit Child(const char* job)
    {
        char self[4096] = {};
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        const std::string jobEntry = std::string(kJobVariable) + "=" + job;
        std::vector<std::string> env = { jobEntry };
        for (const char* keep : { "PATH", "HOME", "ASAN_OPTIONS", "UBSAN_OPTIONS" })
            if (const char* value = std::getenv(keep))
                env.push_back(std::string(keep) + "=" + value);
        std::vector<char*> envp;
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        char* const argv[] = { self, nullptr };
        int out[2];
        if (n <= 0 || pipe(out) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            execve(self, argv, envp.data());
            _exit(127);
        }
        close(out[1]);
        output_ = fdopen(out[0], "r");
    }
    ~Child()
    {
        if (output_)
            std::fclose(output_);
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0 && output_; }

    // The next line of its output without the line end; empty at the end.
    std::string ReadLine()
    {
        char line[8192];
        if (!std::fgets(line, sizeof line, output_))
            return {};
        line[std::strcspn(line, "\n")] = '\0';
        return line;
    }

    // Kills it and waits for its end.
    void Kill()
    {
        kill(pid_, SIGKILL);
        Wait();
    }

    // The exit code, or -1 when a signal ended it.
    int Wait()
    {
        int status = 0;
        waitpid(pid_, &status, 0);
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    FILE* output_ = nullptr;
    bool reaped_ = false;
};

class SlotProcessTest : public testing::Test {
protected:
    testsupport::TempDir dir { true };
};

TEST_F(SlotProcessTest, ASavedRecordIsReadBackByASecondProcessFieldByField)
{
    const SaveSlotFile saved = DistinctSlotFile();
    ASSERT_TRUE(WriteSlotFile(kSlot, saved));

    const Bytes file = testsupport::readFile(dir / "save/SAV007.DAT");
    ASSERT_EQ(file.size(), kSlotFileBytes);
    std::vector<FieldRow> table = SlotFieldTable();
    std::sort(
        table.begin(), table.end(), [](const FieldRow& a, const FieldRow& b) { return a.offset < b.offset; });
    std::size_t end = 0;
    for (const FieldRow& row : table) {
        ASSERT_EQ(row.offset, end) << row.name << ": the table covers every byte once";
        end = row.offset + row.size;
        const Bytes expected = row.bytes(saved);
        ASSERT_EQ(expected.size(), row.size) << row.name;
        const Bytes stored(
            file.begin() + static_cast<long>(row.offset), file.begin() + static_cast<long>(end));
        EXPECT_EQ(Hex(stored), Hex(expected)) << row.name << " at " << row.offset;
    }
    EXPECT_EQ(end, kSlotFileBytes);

    Child reader("dump");
    ASSERT_TRUE(reader.started());
    std::map<std::string, std::string> read;
    for (std::string line = reader.ReadLine(); !line.empty(); line = reader.ReadLine()) {
        const std::size_t space = line.find(' ');
        read[line.substr(0, space)] = line.substr(space + 1);
    }
    ASSERT_EQ(reader.Wait(), 0) << "the second process could not load the slot";
    ASSERT_EQ(read.size(), table.size());
    for (const FieldRow& row : table)
        EXPECT_EQ(read[row.name], Hex(row.bytes(saved))) << row.name;
}

// Slots 6, 8 and 50 hold files of their own beside the one saved; after every kill each slot
// holds what it held (the saved one its old or its new file), and the next save replaces the
// temporary file a kill left behind.
TEST_F(SlotProcessTest, ASaveKilledAtAnyInstantLeavesEverySlotWhole)
{
    const SlotFileBytes oldBytes = EncodeSlotFile(OldFile());
    const SlotFileBytes newBytes = EncodeSlotFile(NewFile());
    ASSERT_TRUE(WriteSlotFile(kSlot, OldFile()));
    for (int other : { 6, 8, 50 }) {
        SaveSlotFile file = DistinctSlotFile();
        file.status.gold = other;
        ASSERT_TRUE(WriteSlotFile(other, file));
    }
    const std::vector<Bytes> before = EverySlotFile();
    const std::uint32_t seed = 20240611;
    plat::CrtSrand(seed);
    int seen[2] = { 0, 0 };
    constexpr int kRounds = 200;
    for (int round = 0; round < kRounds; ++round) {
        Child saver("save");
        ASSERT_TRUE(saver.started());
        ASSERT_EQ(saver.ReadLine(), "ready");
        // Every other round once the new file has been saved, so that the kills find both
        // files whatever a save takes on this machine; then somewhere in the next few
        // milliseconds of saving, at an instant of its own.
        if (round % 2 == 1) {
            ASSERT_EQ(saver.ReadLine(), "saved");
        }
        usleep(static_cast<useconds_t>(plat::CrtRand() % 4000));
        saver.Kill();
        std::vector<Bytes> slots = EverySlotFile();
        const Bytes slot = slots[kSlot - 1];
        ASSERT_EQ(slot.size(), kSlotFileBytes) << "round " << round << ", seed " << seed;
        const bool isOld = std::equal(slot.begin(), slot.end(), oldBytes.begin());
        const bool isNew = std::equal(slot.begin(), slot.end(), newBytes.begin());
        ASSERT_TRUE(isOld || isNew) << "a mixed slot in round " << round << ", seed " << seed;
        ++seen[isNew ? 1 : 0];
        slots[kSlot - 1] = before[kSlot - 1];
        ASSERT_TRUE(slots == before) << "another slot changed in round " << round << ", seed " << seed;
    }
    EXPECT_GT(seen[0], 0) << "the kills never came between two saves of the old file";
    EXPECT_GT(seen[1], 0) << "no save of the new file was ever complete";
    ASSERT_TRUE(WriteSlotFile(kSlot, NewFile()));
    EXPECT_EQ(testsupport::readFile(dir / "save/SAV007.DAT"), Bytes(newBytes.begin(), newBytes.end()));
    EXPECT_FALSE(std::filesystem::exists(dir / "save/SAV007.DAT.tmp"));
}

} // namespace
