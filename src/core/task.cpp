/*
 * Keeps a fixed pool of task slots threaded into doubly linked lists, where links are slot indices
 * and -1 ends a chain. InitTasks must come first: until then CreateTask hands out the spare record
 * and running a list does nothing. CreateTask claims a slot and appends it, RunTaskList follows
 * the links, and DeleteTask undoes both steps. All of them share the pool pointer and the live
 * total without locking, and links, counts and total must change together.
 */
#include "core/task.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t kSceneOffset = 0;
constexpr std::size_t kQuitRequestOffset = 8;
// Printed when the pool cannot be allocated; UTF-8 so that the terminal shows it.
constexpr char8_t kOutOfMemoryText[] = u8"メモリ不足";

TaskPool* g_pool = nullptr;
std::int64_t g_total = 0;
TaskRecord g_spare;
TaskPoolAllocator g_allocator = nullptr;

// Gives a refused caller a record it can still write to. Its flag stays 0, so DeleteTask ignores
// it; all refused callers share this one record.
TaskRecord* Spare(TaskCallback callback)
{
    g_spare.callback = callback;
    return &g_spare;
}

void ClearSlot(TaskRecord& slot)
{
    slot.flag = 0;
    slot.previous = -1;
    slot.next = -1;
    slot.callback = nullptr;
    std::memset(slot.work, 0, kTaskWorkSize);
}

int FindFreeSlot()
{
    for (int i = 0; i < kTaskSlotCount; ++i) {
        if ((g_pool->slots[i].flag & kTaskLiveFlag) == 0)
            return i;
    }
    return -1;
}

void AppendToList(int list, int index)
{
    TaskRecord& slot = g_pool->slots[index];
    const auto tail = static_cast<std::int32_t>(g_pool->tail[list]);
    slot.previous = tail;
    slot.next = -1;
    if (tail == -1)
        g_pool->head[list] = index;
    else
        g_pool->slots[tail].next = index;
    g_pool->tail[list] = index;
}

// Reads the slot's own links, so DeleteTask must call it before ClearSlot. Removing slot 5 from
// the chain 2, 5, 7 points 7 back to 2 and 2 on to 7.
void Unlink(int list, TaskRecord& slot)
{
    if (slot.next == -1)
        g_pool->tail[list] = slot.previous;
    else
        g_pool->slots[slot.next].previous = slot.previous;
    if (slot.previous == -1)
        g_pool->head[list] = slot.next;
    else
        g_pool->slots[slot.previous].next = slot.next;
}

} // namespace

void InitTasks()
{
    void* memory = g_allocator ? g_allocator(sizeof(TaskPool)) : std::malloc(sizeof(TaskPool));
    if (!memory) {
        std::fputs(reinterpret_cast<const char*>(kOutOfMemoryText), stdout);
        std::fflush(stdout);
        return;
    }
    // Placement new leaves count, head and tail uninitialised; the loop below must set them before
    // a list is used.
    g_pool = new (memory) TaskPool;
    for (int list = 0; list < kTaskListCount; ++list) {
        g_pool->count[list] = 0;
        g_pool->head[list] = -1;
        g_pool->tail[list] = -1;
    }
    for (TaskRecord& slot : g_pool->slots)
        ClearSlot(slot);
    g_total = 0;
}

TaskRecord* CreateTask(std::uint8_t list, TaskCallback callback)
{
    if (!g_pool || g_total >= kTaskSlotCount || list >= kTaskListCount)
        return Spare(callback);
    const int index = FindFreeSlot();
    if (index < 0)
        return Spare(callback);
    g_pool->count[list] += 1;
    g_total += 1;
    TaskRecord& slot = g_pool->slots[index];
    // The live bit keeps a task on list 0 from looking free: list 0 gives 0x80, list 2 gives 0x82,
    // from which DeleteTask recovers 2 with the mask 7.
    slot.flag = kTaskLiveFlag | list;
    slot.callback = callback;
    AppendToList(list, index);
    return &slot;
}

void DeleteTask(TaskRecord* record)
{
    if (!g_pool || !record || record->flag == 0)
        return;
    const int list = record->flag & 7;
    g_pool->count[list] -= 1;
    g_total -= 1;
    Unlink(list, *record);
    ClearSlot(*record);
}

void RunTaskList(int list)
{
    if (!g_pool || list < 0 || list >= kTaskListCount)
        return;
    if (g_pool->count[list] == 0 || g_pool->head[list] == -1)
        return;
    for (auto index = static_cast<std::int32_t>(g_pool->head[list]); index != -1;) {
        TaskRecord& slot = g_pool->slots[index];
        if (!slot.callback)
            return;
        slot.callback(&slot);
        // Read only after the callback, so that links it changed count: an appended task is seen,
        // and the -1 left by ClearSlot ends the loop.
        index = slot.next;
    }
}

void ShutdownTasks()
{
    if (!g_pool)
        return;
    // Goes by slot, not by link, so a task that deletes itself does not cut the pass short. The
    // pool is freed only afterwards because callbacks may still use it.
    for (TaskRecord& slot : g_pool->slots) {
        if (!slot.callback)
            continue;
        SetTaskQuitRequest(&slot, 1);
        slot.callback(&slot);
    }
    g_pool->~TaskPool();
    std::free(g_pool);
    g_pool = nullptr;
    g_total = 0;
}

TaskRecord* StartSceneTask(TaskCallback callback)
{
    if (!g_pool)
        return nullptr;
    for (int i = 0; i < kTaskListCount; ++i) {
        // The index serves as slot and list number: with tasks in slots 0 and 1 only, i is 2, and
        // the lowest-free search in CreateTask arrives at slot 2 as well.
        if (!g_pool->slots[i].callback)
            return CreateTask(static_cast<std::uint8_t>(i), callback);
    }
    return nullptr;
}

const TaskPool* GetTaskPool()
{
    return g_pool;
}

std::int64_t GetTaskTotal()
{
    return g_total;
}

const TaskRecord* GetSpareTaskRecord()
{
    return &g_spare;
}

void SetTaskPoolAllocator(TaskPoolAllocator allocator)
{
    g_allocator = allocator;
}

void* GetTaskScene(const TaskRecord* record)
{
    void* scene = nullptr;
    std::memcpy(&scene, record->work + kSceneOffset, sizeof scene);
    return scene;
}

void SetTaskScene(TaskRecord* record, void* scene)
{
    std::memcpy(record->work + kSceneOffset, &scene, sizeof scene);
}

std::int64_t GetTaskQuitRequest(const TaskRecord* record)
{
    std::int64_t request = 0;
    std::memcpy(&request, record->work + kQuitRequestOffset, sizeof request);
    return request;
}

void SetTaskQuitRequest(TaskRecord* record, std::int64_t request)
{
    std::memcpy(record->work + kQuitRequestOffset, &request, sizeof request);
}
