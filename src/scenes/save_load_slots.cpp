/*
 * Turns slot files into the captions and newest slot that the screen shows, and moves the player's
 * progress between the shared record and the selected slot's file. ScanSlots reads just the
 * headers, while SaveSlot and LoadSlot handle whole files. Slots count from 1 in the file calls
 * and from 0 in slotCaptions and newestSlot.
 */
#include "core/text_utils.h"
#include "platform/os/local_time.h"
#include "scenes/save_load.h"
#include "world/progress_record.h"

#include <cstdio>
#include <limits>

namespace {

// "ＬＶ%s　クエストクリア%s　%s年%s月%s日%s時%s分" with the level (index + 1), the cleared quests
// and the time of the save, in full-width digits.
void FormatCaption(const SlotHeader& h, char (&caption)[cSaveLoad::kCaptionBytes])
{
    // Level index 0 shows as level 1; the largest int32 stays as it is, since adding 1 would
    // overflow.
    const std::int32_t level
        = h.levelIndex < std::numeric_limits<std::int32_t>::max() ? h.levelIndex + 1 : h.levelIndex;
    char numbers[7][kFullWidthNumberSize];
    const std::int32_t values[7] = { level, h.questsCleared, h.year, h.month, h.day, h.hour, h.minute };
    for (int i = 0; i < 7; ++i)
        FormatFullWidthNumber(numbers[i], values[i]);
    std::snprintf(caption, sizeof caption, "ＬＶ%s　クエストクリア%s　%s年%s月%s日%s時%s分", numbers[0],
        numbers[1], numbers[2], numbers[3], numbers[4], numbers[5], numbers[6]);
}

} // namespace

// Ties keep the lower slot: only a greater key makes a slot the newest.
void cSaveLoad::ScanSlots()
{
    // A key has to exceed 0 to count, so when no slot has such a key newestSlot keeps the value it
    // had.
    std::int64_t best = 0;
    for (int i = 0; i < kSaveSlotCount; ++i) {
        SlotHeader header;
        if (!ReadSlotHeader(i + 1, header)) {
            std::snprintf(slotCaptions[i], sizeof slotCaptions[i], "%s", kEmptyCaption);
            continue;
        }
        FormatCaption(header, slotCaptions[i]);
        const std::int64_t key = SlotRecencyKey(header);
        if (key > best) {
            best = key;
            newestSlot = i;
        }
    }
}

bool cSaveLoad::SaveSlot()
{
    return WriteSlotFile(SelectedSlot(), MakeSaveSlotFile(GetProgressRecord(), plat::GetLocalTime()));
}

bool cSaveLoad::LoadSlot()
{
    SaveSlotFile file;
    if (!ReadSlotFile(SelectedSlot(), file))
        return false;
    ProgressRecord& record = GetProgressRecord();
    record.data = file.data;
    record.status = file.status;
    record.ApplyLevelStats();
    // Set after the copy, which would otherwise put the file's own flag and resume position back.
    record.data.loadedFlag = 1;
    record.data.resumePosition = 0;
    return true;
}
