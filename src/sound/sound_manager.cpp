/*
 * Hands sounds to a fixed set of channels and tracks which music is current. A play call picks a
 * channel, silences its streamer, loads the file through LoadInto and then starts it; from there
 * the streamer runs by itself until it stops. ReleaseFinishedChannels has to be called regularly,
 * since a finished music channel stays busy until then. PreloadSe stores the device that later
 * loads use, so it comes before the first play call.
 */
#include "sound/sound_manager.h"

#include "core/system_context.h"
#include "graphics/texture_manager.h"
#include "sound/sound_device.h"
#include "sound/sound_tables.h"

#include <cstring>

namespace {

// Indexes follow list order, so an entry's index is also its position: effects run from 0 to 29
// and music from 0 to 4.
void MakeChannels(std::vector<SoundChannelEntry>& list, int count, Dix::WorkerMode mode)
{
    for (int i = 0; i < count; ++i) {
        auto sound = std::make_unique<cOggSound>(mode);
        sound->SetChannelIndex(i);
        list.push_back({ i, false, std::move(sound) });
    }
}

void ReleaseFinished(std::vector<SoundChannelEntry>& list)
{
    for (auto& e : list)
        if (e.sound->Streamer().State() == Dix::SoundStreamer::kStateStopped)
            e.busy = false;
}

} // namespace

cSoundManager::cSoundManager(Dix::WorkerMode mode)
{
    MakeChannels(seChannels_, kSeChannels, mode);
    MakeChannels(bgmChannels_, kBgmChannels, mode);
}

cSoundManager::~cSoundManager()
{
    DeleteChannels();
}

void cSoundManager::PreloadSe()
{
    const cSoundDevice* device = GetSystemContext().soundDevice;
    PreloadSe(device ? device->GetDevice() : nullptr);
}

void cSoundManager::PreloadSe(plat::audio::Device* device)
{
    device_ = device;
    for (const auto& row : g_seFileTable)
        GetTextureManager().LoadOggMemory(row);
}

void cSoundManager::DeleteChannels()
{
    // Every streamer is asked to stop first, so the joins overlap instead of queueing.
    for (auto* list : { &seChannels_, &bgmChannels_ })
        for (auto& e : *list)
            e.sound->Streamer().StopThread();
    // StopThread has joined the workers by now, so none is still running on a sound that this
    // destroys.
    seChannels_.clear();
    bgmChannels_.clear();
}

// A file that does not load leaves its channel free: it costs no channel for good.
void cSoundManager::LoadInto(SoundChannelEntry& entry, const char* name)
{
    entry.busy = true;
    entry.sound->Load(device_, name);
    if (!entry.sound->Streamer().IsReady())
        entry.busy = false;
}

cOggSound* cSoundManager::PlaySe(const char* name)
{
    // DeleteChannels leaves the list empty, and then even cursor 0 is out of range.
    if (seCursor_ >= static_cast<int32_t>(seChannels_.size()))
        return nullptr;
    SoundChannelEntry& entry = seChannels_[seCursor_];
    // The turn moves on whether or not the load succeeds, and busy is not consulted: after channel
    // 29, (29 + 1) % 30 gives 0 and the longest-held channel is reused.
    seCursor_ = (seCursor_ + 1) % kSeChannels;
    cOggSound* sound = entry.sound.get();
    sound->Streamer().StopForReload();
    LoadInto(entry, name);
    return sound;
}

int32_t cSoundManager::PlaySeAndStart(const char* name)
{
    cOggSound* sound = PlaySe(name);
    if (!sound)
        return -1;
    if (sound->HasDevice())
        sound->Streamer().StartOnce();
    // The index comes back even when the file did not load, because StartOnce does nothing on a
    // streamer that is not ready.
    return sound->ChannelIndex();
}

SoundChannelEntry* cSoundManager::FindBgm(int32_t index)
{
    for (auto& e : bgmChannels_)
        if (e.index == index)
            return &e;
    return nullptr;
}

void cSoundManager::PlayBgm(const char* name, int32_t ticks)
{
    if (currentBgm_ != -1) {
        SoundChannelEntry* current = FindBgm(currentBgm_);
        const auto& source = current ? current->sound->Source() : Dix::sp<Dix::OggVorbisMemory>();
        if (source && source->IsReady() && std::strcmp(source->Name(), name) == 0)
            return;
        // The old music keeps its channel busy while it fades, so OpenFreeBgm picks another and
        // the two overlap for the length of the fade.
        FadeOutBgm(ticks);
    }
    cOggSound* sound = OpenFreeBgm(name);
    if (!sound) {
        currentBgm_ = -1;
        return;
    }
    if (sound->HasDevice())
        sound->Streamer().Play(ticks, true, false);
    // Music that did not load is not made current: nothing would ever free its channel.
    currentBgm_ = sound->Streamer().IsReady() ? sound->ChannelIndex() : -1;
}

cOggSound* cSoundManager::OpenFreeBgm(const char* name)
{
    for (auto& e : bgmChannels_) {
        if (e.busy || e.sound->Streamer().FadeActive())
            continue;
        e.sound->Streamer().StopForReload();
        LoadInto(e, name);
        return e.sound.get();
    }
    return nullptr;
}

void cSoundManager::FadeOutBgm(int32_t ticks)
{
    if (currentBgm_ != -1) {
        SoundChannelEntry* current = FindBgm(currentBgm_);
        if (current && current->sound->HasDevice())
            current->sound->Streamer().Play(ticks, false, true);
    }
    // Forgotten at once though still audible, so a StopCurrentBgm during the fade no longer
    // reaches it.
    currentBgm_ = -1;
}

void cSoundManager::StopBgm(int32_t index)
{
    SoundChannelEntry* entry = FindBgm(index);
    if (entry && entry->sound)
        entry->sound->Streamer().StopAndRewind();
}

void cSoundManager::StopCurrentBgm()
{
    if (currentBgm_ == -1)
        return;
    StopBgm(currentBgm_);
    currentBgm_ = -1;
}

void cSoundManager::FadeOutAllSe()
{
    for (auto& e : seChannels_) {
        Dix::SoundStreamer& s = e.sound->Streamer();
        // Ticks step a fade only while the streamer plays; one begun on a stopped channel would
        // stay active.
        if (e.busy && s.State() == Dix::SoundStreamer::kStatePlaying && e.sound->HasDevice())
            s.Play(kFadeOutAllSeTicks, false, true);
    }
}

void cSoundManager::ReleaseFinishedChannels()
{
    ReleaseFinished(seChannels_);
    ReleaseFinished(bgmChannels_);
}

cSoundManager& GetSoundManager()
{
    // Built on first use, with worker threads by default.
    static cSoundManager manager;
    return manager;
}

int32_t PlaySe(const char* name)
{
    return GetSoundManager().PlaySeAndStart(name);
}

void FadeOutBgm(int32_t ticks)
{
    GetSoundManager().FadeOutBgm(ticks);
}

void StopBgm()
{
    GetSoundManager().StopCurrentBgm();
}

void FadeOutAllSe()
{
    GetSoundManager().FadeOutAllSe();
}
