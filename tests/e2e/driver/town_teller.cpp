/*
 * Publishes each frame's state to the channel from two tests: a loose one that counts stays in
 * town, and a stricter one for walking free there.
 */
#include "town_teller.h"

#include "game_view.h"
#include "memory_reading.h"
#include "scenes/field_scene.h"

namespace e2e {

void TownTeller::Tell(PlayChannel& channel, long frame)
{
    channel.content.store(ContentCode(CachedContent()));
    const cFieldScene* field = Field();
    const bool townField = field && field->inQuest == 0 && field->player && !Title();
    if (townField && !inTownField_)
        channel.townStays.fetch_add(1);
    // Updated only after the comparison above, so a stay counts once, on its first frame.
    inTownField_ = townField;
    channel.inTown.store(townField && field->state == kSceneIdle && !field->inputLocked && !Script(1));
    readingsTaken_ += channel.TakeAskedReading(frame) ? 1 : 0;
}

} // namespace e2e
