#pragma once

#include <cstddef>
#include <cstdint>

// The task scheduler: at most 8 live tasks in 4 ordered lists, run list by list once a
// frame. Main thread only; callbacks may create and delete tasks while their list is walked.

inline constexpr int kTaskSlotCount = 8;
inline constexpr int kTaskListCount = 4;
inline constexpr std::size_t kTaskWorkSize = 256;
inline constexpr std::uint8_t kTaskLiveFlag = 0x80;

struct TaskRecord;

// Called once a frame with the task's own record; the result is not used.
using TaskCallback = std::uint8_t (*)(TaskRecord*);

struct TaskRecord {
    std::uint8_t flag = 0; // 0 free, else kTaskLiveFlag | list
    std::int32_t previous = -1; // slot index in the same list, -1 none
    std::int32_t next = -1;
    TaskCallback callback = nullptr;
    std::uint8_t work[kTaskWorkSize] = {}; // zero when handed out
};

// The pool: the slots, then per list the task count, head and tail (-1 when empty).
struct TaskPool {
    TaskRecord slots[kTaskSlotCount];
    std::int64_t count[kTaskListCount];
    std::int64_t head[kTaskListCount];
    std::int64_t tail[kTaskListCount];
};

// Allocates and clears the pool. When the allocation fails, prints "メモリ不足" (UTF-8, no
// line end) to stdout and leaves the pool absent: no task then starts or runs.
void InitTasks();

// Starts `callback` on `list` (0-3) in the lowest free slot, appended at the list's tail.
// When the pool is absent, 8 tasks live or the list number is out of range, stores the
// callback in the spare record, which is never linked or run, and returns that instead.
TaskRecord* CreateTask(std::uint8_t list, TaskCallback callback);

// Unlinks a live task and clears its slot; a free record is left alone.
void DeleteTask(TaskRecord* record);

// Calls the tasks of `list` in order; a task appended during the walk runs too, and a task
// that deletes itself ends the walk.
void RunTaskList(int list);

// Gives every live task, in slot order, one last call with its quit request set, then
// frees the pool.
void ShutdownTasks();

// Starts a scene's task on the list numbered like the first of slots 0-3 whose callback is
// empty (the task lands in that slot); null when all four are taken.
TaskRecord* StartSceneTask(TaskCallback callback);

// The pool (null while absent), the live-task total and the spare record, for inspection.
const TaskPool* GetTaskPool();
std::int64_t GetTaskTotal();
const TaskRecord* GetSpareTaskRecord();

// Replaces the pool's allocator (null restores the default). The allocator returns memory
// for std::free or null; tests use it to make InitTasks fail.
using TaskPoolAllocator = void* (*)(std::size_t);
void SetTaskPoolAllocator(TaskPoolAllocator allocator);

// The scene-task work area: bytes 0-7 hold the scene object, bytes 8-15 the quit request
// (non-zero asks the task to end; only ShutdownTasks sets it).
void* GetTaskScene(const TaskRecord* record);
void SetTaskScene(TaskRecord* record, void* scene);
std::int64_t GetTaskQuitRequest(const TaskRecord* record);
void SetTaskQuitRequest(TaskRecord* record, std::int64_t request);
