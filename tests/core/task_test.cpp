/*
 * Exercises the task scheduler: a pool of slots whose live records are linked into numbered lists
 * that run one after another each frame. Numbered callbacks log every call in g_calls and then run
 * an optional action from g_actions, so a test can make a task delete itself or start another in
 * the middle of a walk and compare the log with the expected order. ExpectConsistentPool checks
 * the links and counts after such changes. The later tests cover quit calls at shutdown, scene
 * tasks that hand over to each other, and a pool that could not be allocated.
 */
#include "core/task.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One logged callback call: which task ran, the slot its record was in, and the quit request it
// saw.
struct Call {
    int task;
    int slot;
    std::int64_t quit;
    bool operator==(const Call&) const = default;
};

void PrintTo(const Call& call, std::ostream* os)
{
    *os << "{task " << call.task << ", slot " << call.slot << ", quit " << call.quit << "}";
}

std::vector<Call> g_calls;
// Indexed by task number; an empty entry means the task only logs its call.
std::function<void(TaskRecord*)> g_actions[16];

// The slot number is the record's distance from the start of the pool's array, so the record has
// to lie in that array. Without a pool the result is -1.
int SlotOf(const TaskRecord* record)
{
    const TaskPool* pool = GetTaskPool();
    return pool ? static_cast<int>(record - pool->slots) : -1;
}

// Task `Id` logs each call, then runs its action.
template <int Id> std::uint8_t Task(TaskRecord* record)
{
    // The call is logged before the action runs, because the action may delete the record, which
    // clears the work area holding the quit request.
    g_calls.push_back({ Id, SlotOf(record), GetTaskQuitRequest(record) });
    if (g_actions[Id])
        g_actions[Id](record);
    return 0;
}

// The index equals the task number, so kTasks[4] logs itself as task 4.
constexpr TaskCallback kTasks[]
    = { Task<0>, Task<1>, Task<2>, Task<3>, Task<4>, Task<5>, Task<6>, Task<7>, Task<8>, Task<9> };

std::vector<int> TasksCalled()
{
    std::vector<int> ids;
    for (const Call& call : g_calls)
        ids.push_back(call.task);
    return ids;
}

// One frame runs the lists in rising order. This is what decides whether a task created during the
// frame still gets its turn in it.
void RunFrame()
{
    for (int list = 0; list < kTaskListCount; ++list)
        RunTaskList(list);
}

bool IsZero(const std::uint8_t* bytes, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return true;
}

// Links, flags, counts and the total agree with one another.
void ExpectConsistentPool()
{
    const TaskPool* pool = GetTaskPool();
    ASSERT_NE(pool, nullptr);
    int inLists[kTaskSlotCount] = {};
    std::int64_t sum = 0;
    for (int list = 0; list < kTaskListCount; ++list) {
        // Head and tail are slot indices, with -1 for none; an empty list must have both at -1.
        EXPECT_EQ(pool->head[list] == -1, pool->tail[list] == -1) << "list " << list;
        std::int64_t walked = 0;
        std::int32_t previous = -1;
        // The limit on walked steps ends the loop when damaged links form a cycle, so the test
        // fails instead of hanging.
        for (auto i = static_cast<std::int32_t>(pool->head[list]); i != -1 && walked <= kTaskSlotCount;
             i = pool->slots[i].next) {
            ASSERT_GE(i, 0);
            ASSERT_LT(i, kTaskSlotCount);
            // A live record's flag combines the live bit with its list number, so a record linked
            // into the wrong list is caught here.
            EXPECT_EQ(pool->slots[i].flag, kTaskLiveFlag | list) << "slot " << i;
            EXPECT_EQ(pool->slots[i].previous, previous) << "slot " << i;
            ++inLists[i];
            previous = i;
            ++walked;
        }
        EXPECT_EQ(pool->tail[list], previous) << "list " << list;
        EXPECT_EQ(pool->count[list], walked) << "list " << list;
        sum += walked;
    }
    EXPECT_EQ(GetTaskTotal(), sum);
    EXPECT_LE(GetTaskTotal(), kTaskSlotCount);
    for (int i = 0; i < kTaskSlotCount; ++i) {
        const TaskRecord& slot = pool->slots[i];
        // A flag of 0 marks a free slot. A live slot must have been met exactly once in the walks
        // above, and a free one must be unlinked, without a callback and zeroed.
        if (slot.flag != 0) {
            EXPECT_EQ(inLists[i], 1) << "live slot " << i;
            continue;
        }
        EXPECT_EQ(inLists[i], 0) << "free slot " << i;
        EXPECT_EQ(slot.previous, -1);
        EXPECT_EQ(slot.next, -1);
        EXPECT_EQ(slot.callback, nullptr);
        EXPECT_TRUE(IsZero(slot.work, kTaskWorkSize)) << "free slot " << i;
    }
}

class TaskScheduler : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_calls.clear();
        for (auto& action : g_actions)
            action = nullptr;
        InitTasks();
        ExpectConsistentPool();
    }
    void TearDown() override
    {
        // The actions go first, because ShutdownTasks calls the tasks that are still live and they
        // would otherwise run the finished test's actions.
        for (auto& action : g_actions)
            action = nullptr;
        ShutdownTasks();
        // A null allocator selects the default one again, so the next test's InitTasks gets a
        // pool.
        SetTaskPoolAllocator(nullptr);
    }
};

TEST_F(TaskScheduler, ListsRunInListOrderAndEachListInCreationOrder)
{
    const struct {
        std::vector<std::pair<int, int>> created; // (list, task)
        std::vector<int> order;
    } cases[] = {
        { { { 3, 0 }, { 1, 1 } }, { 1, 0 } },
        { { { 0, 0 }, { 0, 1 } }, { 0, 1 } },
        { { { 2, 0 }, { 1, 1 }, { 2, 2 }, { 0, 3 }, { 1, 4 } }, { 3, 1, 4, 0, 2 } },
    };
    for (const auto& c : cases) {
        // A new pool makes slot numbers start from 0 again, so the i-th task created must land in
        // slot i. The list it joins has no influence on its slot.
        ShutdownTasks();
        InitTasks();
        for (std::size_t i = 0; i < c.created.size(); ++i) {
            const TaskRecord* record
                = CreateTask(static_cast<std::uint8_t>(c.created[i].first), kTasks[c.created[i].second]);
            EXPECT_EQ(SlotOf(record), static_cast<int>(i));
            ExpectConsistentPool();
        }
        // ShutdownTasks logs quit calls for tasks left from the previous case, so the log is
        // emptied just before the frame under test.
        g_calls.clear();
        RunFrame();
        EXPECT_EQ(TasksCalled(), c.order);
    }
}

TEST_F(TaskScheduler, SelfDeletionEndsItsListsWalkAndFreesItsSlotFirst)
{
    CreateTask(2, kTasks[0]);
    CreateTask(2, kTasks[1]);
    CreateTask(2, kTasks[2]);
    CreateTask(3, kTasks[3]);
    g_actions[1] = [](TaskRecord* self) {
        // Leaves a mark in the work area, so that the check on the reused slot shows the area was
        // really cleared.
        self->work[100] = 0xAB;
        DeleteTask(self);
        ExpectConsistentPool();
    };
    RunFrame();
    // Task 2 is behind the deleted task on list 2 and misses this frame, while list 3 still runs.
    // In the next frame the list is 0, 2 and nothing is skipped.
    EXPECT_EQ(TasksCalled(), (std::vector<int> { 0, 1, 3 }));

    g_calls.clear();
    RunFrame();
    EXPECT_EQ(TasksCalled(), (std::vector<int> { 0, 2, 3 }));

    // Slot 1 is the lowest free slot, so the new task takes it even though it goes on list 0.
    const TaskRecord* reused = CreateTask(0, kTasks[4]);
    EXPECT_EQ(SlotOf(reused), 1);
    EXPECT_TRUE(IsZero(reused->work, kTaskWorkSize));
    ExpectConsistentPool();
}

TEST_F(TaskScheduler, SuccessorOnAHigherListRunsThisFrameOnALowerListTheNext)
{
    const struct {
        int creatorList;
        int successorList;
        bool creatorEnds;
        std::vector<int> firstFrame;
        std::vector<int> secondFrame;
    } cases[] = {
        { 1, 2, true, { 0, 1 }, { 1 } },
        { 2, 0, true, { 0 }, { 1 } },
        { 3, 1, true, { 0 }, { 1 } },
        // Appended behind a creator that stays: reached by the same walk.
        { 1, 1, false, { 0, 1 }, { 0, 1 } },
        // Behind a creator that deletes itself: its walk has ended.
        { 1, 1, true, { 0 }, { 1 } },
    };
    for (const auto& c : cases) {
        ShutdownTasks();
        InitTasks();
        // The action captures nothing, so it reads the case's settings from these static
        // variables.
        static int successorList;
        static bool creatorEnds;
        successorList = c.successorList;
        creatorEnds = c.creatorEnds;
        g_actions[0] = [](TaskRecord* self) {
            // The scene pointer serves as a mark that the successor was already started. Without
            // it, a creator that stays alive would add another task every frame.
            if (GetTaskScene(self) == nullptr) {
                SetTaskScene(self, self);
                CreateTask(static_cast<std::uint8_t>(successorList), kTasks[1]);
            }
            if (creatorEnds)
                DeleteTask(self);
        };
        CreateTask(static_cast<std::uint8_t>(c.creatorList), kTasks[0]);
        const std::string label = std::to_string(c.creatorList) + " -> " + std::to_string(c.successorList);
        // Each frame is logged on its own. For 2 -> 0, list 0 has already run when the successor
        // is created, so the first log is just task 0 and the second just task 1.
        g_calls.clear();
        RunFrame();
        EXPECT_EQ(TasksCalled(), c.firstFrame) << label;
        g_calls.clear();
        RunFrame();
        EXPECT_EQ(TasksCalled(), c.secondFrame) << label;
        ExpectConsistentPool();
    }
}

TEST_F(TaskScheduler, NinthTaskGetsTheSpareRecordAndNeverRuns)
{
    // Fills all eight slots, two tasks to each of the four lists: tasks 0 and 4 on list 0, 1 and 5
    // on list 1, and so on. That gives the run order 0, 4, 1, 5, 2, 6, 3, 7.
    for (int i = 0; i < kTaskSlotCount; ++i)
        EXPECT_NE(CreateTask(static_cast<std::uint8_t>(i % kTaskListCount), kTasks[i]), GetSpareTaskRecord());
    const TaskRecord* ninth = CreateTask(0, kTasks[8]);
    EXPECT_EQ(ninth, GetSpareTaskRecord());
    // The spare record does take the callback, but its flag stays 0: it is on no list and is not
    // counted. The caller gets a record to write to instead of null.
    EXPECT_EQ(ninth->callback, kTasks[8]);
    EXPECT_EQ(ninth->flag, 0);
    EXPECT_EQ(GetTaskTotal(), kTaskSlotCount);
    ExpectConsistentPool();
    RunFrame();
    EXPECT_EQ(TasksCalled(), (std::vector<int> { 0, 4, 1, 5, 2, 6, 3, 7 }));

    // Deleting the spare record must not lower the total, which counts only the eight real tasks.
    DeleteTask(const_cast<TaskRecord*>(ninth));
    EXPECT_EQ(GetTaskTotal(), kTaskSlotCount);
    ExpectConsistentPool();
}

TEST_F(TaskScheduler, OutOfRangeListStartsNothing)
{
    EXPECT_EQ(CreateTask(kTaskListCount, kTasks[0]), GetSpareTaskRecord());
    // The list number is passed as an unsigned byte, so 0xFF is the largest value a caller can
    // give.
    EXPECT_EQ(CreateTask(0xFF, kTasks[0]), GetSpareTaskRecord());
    EXPECT_EQ(GetTaskTotal(), 0);
    ExpectConsistentPool();
    RunTaskList(kTaskListCount);
    RunTaskList(-1);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(TaskScheduler, DeletingAFreeRecordChangesNothing)
{
    TaskRecord* first = CreateTask(1, kTasks[0]);
    CreateTask(1, kTasks[1]);
    DeleteTask(first);
    // The record is already free here. A second removal that still counted would bring the total
    // to 0 and could unlink task 1, which is now alone on list 1.
    DeleteTask(first);
    EXPECT_EQ(GetTaskTotal(), 1);
    ExpectConsistentPool();
    RunFrame();
    EXPECT_EQ(TasksCalled(), std::vector<int> { 1 });
}

TEST_F(TaskScheduler, ShutdownGivesLiveTasksAndLaterSuccessorsOneQuitCall)
{
    // Task 0 (slot 0) starts task 1 on its quit call; task 1 lands in slot 1 and is reached.
    g_actions[0] = [](TaskRecord* self) {
        if (GetTaskQuitRequest(self) != 0) {
            // The successor is created while task 0 still holds slot 0, so it gets slot 1, which
            // the shutdown has yet to visit.
            StartSceneTask(kTasks[1]);
            DeleteTask(self);
        }
    };
    g_actions[1] = [](TaskRecord* self) {
        if (GetTaskQuitRequest(self) != 0)
            DeleteTask(self);
    };
    CreateTask(0, kTasks[0]);
    ShutdownTasks();
    // Each task is called once with a quit request of 1, including the successor, which did not
    // exist when the shutdown began.
    EXPECT_EQ(g_calls, (std::vector<Call> { { 0, 0, 1 }, { 1, 1, 1 } }));
    EXPECT_EQ(GetTaskPool(), nullptr);
    InitTasks();
}

TEST_F(TaskScheduler, ShutdownDoesNotReachASuccessorInAnEarlierSlot)
{
    // Slot 0 is free when task 0 (slot 1) starts task 1, which takes slot 0.
    CreateTask(0, kTasks[2]);
    CreateTask(1, kTasks[0]);
    // Frees slot 0 directly, leaving task 0 in slot 1 as the only live task.
    DeleteTask(const_cast<TaskRecord*>(&GetTaskPool()->slots[0]));
    g_actions[0] = [](TaskRecord* self) {
        const TaskRecord* successor = StartSceneTask(kTasks[1]);
        EXPECT_EQ(SlotOf(successor), 0);
        DeleteTask(self);
    };
    ShutdownTasks();
    // Shutdown goes through the slots in rising order and has passed slot 0 when task 1 takes it,
    // so task 1 is never called.
    EXPECT_EQ(g_calls, (std::vector<Call> { { 0, 1, 1 } }));
    InitTasks();
}

// A scene task as the scenes write it: builds its scene on the first call, ends when the
// scene is done or a quit is asked, and the scene's end starts the next task.
struct FakeScene {
    int framesLeft;
    TaskCallback next;
};

// Counts scenes built and not yet deleted; it must be back at 0 after a shutdown.
int g_scenesAlive = 0;

template <int Id> std::uint8_t SceneTask(TaskRecord* record)
{
    g_calls.push_back({ Id, SlotOf(record), GetTaskQuitRequest(record) });
    auto* scene = static_cast<FakeScene*>(GetTaskScene(record));
    if (!scene) {
        // Two frames are counted down starting with this same call: the first call leaves 1 and
        // returns, the second reaches 0 and ends the scene. Scenes 0 and 1 name each other as the
        // next.
        scene = new FakeScene { 2, Id == 0 ? SceneTask<1> : SceneTask<0> };
        ++g_scenesAlive;
        SetTaskScene(record, scene);
    }
    if (--scene->framesLeft > 0 && GetTaskQuitRequest(record) == 0)
        return 0;
    // The order matters: the next callback is read before the scene is deleted, and the successor
    // is created before this record is freed, so it cannot land in the same slot.
    StartSceneTask(scene->next);
    delete scene;
    --g_scenesAlive;
    DeleteTask(record);
    return 0;
}

TEST_F(TaskScheduler, SceneTasksHandOverBetweenSlotsAndListsZeroAndOne)
{
    CreateTask(3, SceneTask<0>);
    for (int frame = 0; frame < 6; ++frame) {
        RunFrame();
        ExpectConsistentPool();
        EXPECT_LE(GetTaskTotal(), 2);
    }
    // Scene 0 in slot 0 on list 3 hands over to scene 1 in slot 1 on list 1, which starts
    // the next frame; scene 0 returns in slot 0 on list 0, and the next scene 1, on a higher
    // list, follows in the same frame.
    const std::vector<Call> expected
        = { { 0, 0, 0 }, { 0, 0, 0 }, { 1, 1, 0 }, { 1, 1, 0 }, { 0, 0, 0 }, { 0, 0, 0 }, { 1, 1, 0 } };
    EXPECT_EQ(g_calls, expected);
    // The live scene 1 is in slot 1. Its quit call ends it at once and starts scene 0 in slot 0,
    // which the shutdown has passed, so no further scene is built.
    ShutdownTasks();
    EXPECT_EQ(g_scenesAlive, 0);
    InitTasks();
}

TEST_F(TaskScheduler, StartSceneTaskStartsNothingWhenSlotsZeroToThreeAreTaken)
{
    for (int i = 0; i < 4; ++i)
        CreateTask(static_cast<std::uint8_t>(i), kTasks[i]);
    // Slots 4 to 7 are still free, but a scene task may use only the first four. Failure is a null
    // pointer here, unlike CreateTask, which returns the spare record.
    EXPECT_EQ(StartSceneTask(kTasks[4]), nullptr);
    EXPECT_EQ(GetTaskTotal(), 4);
    ExpectConsistentPool();
}

TEST_F(TaskScheduler, SceneWorkAreaHoldsTheSceneThenTheQuitRequest)
{
    TaskRecord* record = CreateTask(0, kTasks[0]);
    int scene = 0;
    void* pointer = &scene;
    SetTaskScene(record, pointer);
    SetTaskQuitRequest(record, 1);
    // Fixes the layout of the work area: the scene pointer in bytes 0 to 7 and the 64-bit quit
    // request in bytes 8 to 15. The comparison relies on 8-byte pointers.
    EXPECT_EQ(std::memcmp(record->work, &pointer, 8), 0);
    const std::int64_t one = 1;
    EXPECT_EQ(std::memcmp(record->work + 8, &one, 8), 0);
    EXPECT_EQ(GetTaskScene(record), pointer);
    EXPECT_EQ(GetTaskQuitRequest(record), 1);
}

void* FailingAllocator(std::size_t)
{
    return nullptr;
}

// Does not use the fixture, whose SetUp requires a pool to exist.
TEST(TaskSchedulerWithoutMemory, PrintsTheMessageAndRunsNothing)
{
    SetTaskPoolAllocator(FailingAllocator);
    testing::internal::CaptureStdout();
    InitTasks();
    const std::string printed = testing::internal::GetCapturedStdout();
    // Restored right after the attempt, so the failing allocator does not reach later tests.
    SetTaskPoolAllocator(nullptr);

    EXPECT_EQ(printed, "\xE3\x83\xA1\xE3\x83\xA2\xE3\x83\xAA\xE4\xB8\x8D\xE8\xB6\xB3");
    EXPECT_EQ(GetTaskPool(), nullptr);
    g_calls.clear();
    EXPECT_EQ(CreateTask(0, kTasks[0]), GetSpareTaskRecord());
    EXPECT_EQ(StartSceneTask(kTasks[1]), nullptr);
    EXPECT_EQ(GetTaskTotal(), 0);
    // Running the lists and shutting down must both cope with the missing pool and call no task.
    RunFrame();
    ShutdownTasks();
    EXPECT_TRUE(g_calls.empty());
}

} // namespace
