/*
 * Looks up and sets flags in the two tables of the progress record passed in. The finders return
 * the lowest index whose flag is 0, or -1.
 */
#include "scripting/flag_tables.h"

#include "world/progress_record.h"

namespace {

using FlagRow = std::int32_t[kFlagTableColumns];

bool IsRow(int row)
{
    return row >= 0 && row < kFlagTableRows;
}

// Flags of a table-A row that take part at the current stage (1 to 20).
int StageFlags(const ProgressRecord& record)
{
    // Stage 0 gives 1 and stage 19 gives 20, the full row; the callers index the row up to this
    // count, so the stage must not exceed 19.
    return record.GetStage() + 1;
}

int FirstFree(const FlagRow& flags, int count)
{
    for (int i = 0; i < count; ++i)
        if (flags[i] == 0)
            return i;
    return -1;
}

} // namespace

int FindFreeFlagA(const ProgressRecord& record, int row)
{
    return IsRow(row) ? FirstFree(record.data.flagTableA[row], StageFlags(record)) : -1;
}

void SetFlagsA(ProgressRecord& record, int row)
{
    if (!IsRow(row))
        return;
    const int count = StageFlags(record);
    for (int i = 0; i < count; ++i)
        record.data.flagTableA[row][i] = 1;
}

int FindFreeFlagB(const ProgressRecord& record, int row)
{
    return IsRow(row) ? FirstFree(record.data.flagTableB[row], kFlagTableColumns) : -1;
}

void SetNextFlagB(ProgressRecord& record, int row)
{
    // A row out of range gives -1 here too, so it needs no check of its own.
    const int free = FindFreeFlagB(record, row);
    if (free >= 0)
        record.data.flagTableB[row][free] = 1;
}
