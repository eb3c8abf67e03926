/*
 * Checks the music channels each frame until none is playing, then stays idle, since Update never
 * reports an end.
 */
#include "scenes/quit_scene.h"

#include "sound/sound_manager.h"

bool cQuitScene::Update()
{
    if (state == 2)
        WaitForSounds();
    return false;
}

void cQuitScene::WaitForSounds()
{
    for (const SoundChannelEntry& entry : GetSoundManager().BgmChannels())
        if (entry.busy && entry.sound->Streamer().State() == Dix::SoundStreamer::kStatePlaying)
            return;
    state = 3;
}
