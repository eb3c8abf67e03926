// Save slot files: the input is "save/SAV001.DAT". The save screen scans it for its caption and
// loads it into the progress record, as the load screen does. A refused load changes nothing; a
// load leaves only values the game can use (the ranges and finite floats the slot file promises),
// and saving the loaded record again writes a file that loads back to the same record.
#include "content/growth_tables.h"
#include "fuzz_support.h"
#include "scenes/save_load.h"
#include "scenes/slot_file.h"
#include "world/progress_record.h"

#include <cmath>
#include <cstring>
#include <span>

namespace {

constexpr int kSlot = 1;

fuzz::Bytes RecordBytes()
{
    const ProgressRecord& record = GetProgressRecord();
    SaveSlotFile file;
    file.data = record.data;
    file.status = record.status;
    const SlotFileBytes bytes = EncodeSlotFile(file);
    return fuzz::Bytes(bytes.begin(), bytes.end());
}

bool Finite(const dx::Vec4& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

bool Finite(const float* values, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

// What ReadSlotFile promises of a file it loaded.
void CheckUsable(const ProgressRecord& record)
{
    const ProgressData& data = record.data;
    FUZZ_CHECK(IsLevelIndex(record.status.levelIndex));
    FUZZ_CHECK(data.questIndex >= 0 && data.questIndex < kQuestsInUse);
    FUZZ_CHECK(data.mainScriptName[kScriptNameBytes - 1] == '\0');
    FUZZ_CHECK(data.talkScriptName[kScriptNameBytes - 1] == '\0');
    for (const SavedCamera& camera : data.cameras) {
        FUZZ_CHECK(Finite(camera.position) && Finite(camera.rotation));
        FUZZ_CHECK(Finite(camera.rotationMatrix.data(), 16) && Finite(camera.view.data(), 16));
        FUZZ_CHECK(Finite(camera.projection.data(), 16) && std::isfinite(camera.farPlane));
        for (const dx::Vec3* v : { &camera.eye, &camera.lookAt, &camera.up })
            FUZZ_CHECK(std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z));
    }
    const PlayerStatus& s = record.status;
    for (const dx::Vec4* v :
        { &s.savedPosition, &s.savedRotation, &s.livePosition, &s.liveRotation, &s.liveCentre })
        FUZZ_CHECK(Finite(*v));
    for (std::int32_t level : data.equipmentLevels)
        FUZZ_CHECK(level >= 0);
    FUZZ_CHECK(record.GetStage() >= 0);
}

// The file scanned, loaded, saved again and loaded back.
void ScanAndLoad(const fuzz::Bytes& file)
{
    fuzz::Folder().write(SlotFilePath(kSlot), file);
    GetProgressRecord().Reset();
    const fuzz::Bytes before = RecordBytes();

    cSaveLoad screen; // the cursor on slot 1
    screen.ScanSlots();
    const bool listed = std::strcmp(screen.slotCaptions[0], cSaveLoad::kEmptyCaption) != 0;
    FUZZ_CHECK(listed == (file.size() >= kSlotHeaderBytes));
    FUZZ_CHECK(strnlen(screen.slotCaptions[0], cSaveLoad::kCaptionBytes) < cSaveLoad::kCaptionBytes);

    if (!screen.LoadSlot()) {
        FUZZ_CHECK(RecordBytes() == before);
        return;
    }
    FUZZ_CHECK(file.size() >= kSlotLoadableBytes);
    CheckUsable(GetProgressRecord());
    const fuzz::Bytes loaded = RecordBytes();
    FUZZ_CHECK(screen.SaveSlot());
    GetProgressRecord().Reset();
    FUZZ_CHECK(screen.LoadSlot());
    FUZZ_CHECK(RecordBytes() == loaded);
}

} // namespace

FUZZ_TARGET(ScanAndLoad)
