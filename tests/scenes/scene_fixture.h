#pragma once

#include "app/frame_loop.h"
#include "core/system_context.h"
#include "core/task.h"
#include "graphics/graphics_manager.h"
#include "graphics/texture_manager.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/manual_backend.h"
#include "platform/input/key_codes.h"
#include "sound/ogg_fixtures.h"
#include "sound/sound_manager.h"
#include "title_fixture.h"
#include "ui/fade_overlay.h"
#include "ui/select_menu.h"
#include "ui/system_message.h"
#include "ui/ui_fixture.h"

#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace scenetest {

using graphicstest::Member;
using graphicstest::SolidPng;
using plat::input::kKeyDown;
using plat::input::kKeyEscape;
using plat::input::kKeyUp;
using plat::input::kKeyX;
using plat::input::kKeyZ;

inline constexpr char kTitleBgm[] = "bgm/game_kagemusica_3_theme14.ogg";
inline constexpr char kConfirmSe[] = "se/se_kagemusica_system23.ogg";
inline constexpr char kCursorSe[] = "se/se_kagemusica_system27.ogg";

// The images of the logo and the title, of distinct sizes so that the layout shows.
inline std::vector<Member> SceneImages()
{
    static const std::vector<Member> images = [] {
        std::vector<Member> all = { { "sys/logo.png", SolidPng(400, 200, 0xFFFFFFFF) } };
        const std::vector<Member> menu = TitleMenuImages();
        all.insert(all.end(), menu.begin(), menu.end());
        all.insert(all.end(),
            { { "sys/titlebg.png", SolidPng(1280, 720, 0xFF202040) },
                { "sys/titlemask.png", SolidPng(1280, 360, 0x80FFFFFF) },
                { "sys/spark.bmp", SolidPng(32, 32, 0xFFFFFFFF) },
                { "sys/smoke.bmp", SolidPng(32, 32, 0xFFFFFFFF) },
                { "sys/SystemMessage.png", SolidPng(600, 200, 0xFF000080) },
                { "sys/SelectButton.png", SolidPng(300, 56, 0xFF404040) },
                { "sys/SelectActiveButton.png", SolidPng(300, 56, 0xFF00FF00) } });
        return all;
    }();
    return images;
}

// The sound device on a backend that is never rendered, made once: music and effects that
// start stay playing until they are stopped.
inline plat::audio::Device* SceneSoundDevice()
{
    static plat::audio::Device* device = [] {
        plat::audio::Device* made = nullptr;
        plat::audio::Device::Open(std::make_shared<plat::audio::ManualBackend>(), &made);
        return made;
    }();
    return device;
}

// The frame loop's system update around the scene tasks, on the recording backend: the
// virtual screen, the fade overlay and the system message set up as at start-up, the
// music and the sound effects of the scenes readable, and keys held frame by frame.
class SceneFixture : public uitest::UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        GetSystemContext().graphics = &gm();
        HoldKeys({});
        GetFadeOverlay().Setup();
        GetSystemMessage()->Setup();
        StartSound();
        InitTasks();
    }

    void TearDown() override
    {
        if (GetTaskPool())
            ShutdownTasks();
        StopSounds();
        GetSystemContext().graphics = nullptr;
        cSystemMessage* message = GetSystemMessage();
        message->text.ReleaseGlyphs();
        message->window.Release();
        message->window.ResetTweens();
        message->dim.Release();
        message->dim.ResetTweens();
        GetFadeOverlay().sprite.Release();
        UiFixture::TearDown();
    }

    // The images in the archive; those named in missingImages are left out.
    virtual std::vector<Member> Images() const { return SceneImages(); }

    std::vector<Member> Members() const override
    {
        std::vector<Member> members = Images();
        for (const std::string& missing : missingImages) {
            for (auto it = members.begin(); it != members.end(); ++it)
                if (it->first == missing) {
                    members.erase(it);
                    break;
                }
        }
        return members;
    }

    // One frame of the program's system update with these keys down (mouse and joystick
    // at rest).
    void Frame(std::initializer_list<int> keys = {})
    {
        UpdateSystem(KeysDown(keys), plat::input::MouseState {}, plat::input::JoystickState {});
        ++frame;
    }

    // Frames without keys until `done` holds before a frame, at most `limit`; true when it did.
    template <class Predicate> bool FramesUntil(Predicate done, int limit = 2000)
    {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            Frame();
        }
        return done();
    }

    // A key down for one frame, then up for one, so that the next press triggers again.
    void Tap(int key)
    {
        Frame({ key });
        Frame();
    }

    // Answers the yes/no question whose menu `menu` reads, once it has come in: the first
    // key shows the cursor on yes, then Z takes it or X cancels to no.
    template <class Menu> void Answer(bool yes, Menu menu)
    {
        ASSERT_TRUE(FramesUntil([&] {
            const cSelectMenu* m = menu();
            return m && m->state == cSelectMenu::kReady && m->entries[0].alphaByte == 255
                && !m->entries[0].busy;
        }));
        Tap(kKeyZ);
        Tap(yes ? kKeyZ : kKeyX);
    }

    static const TaskRecord& TaskSlot(int index) { return GetTaskPool()->slots[index]; }

    template <class Scene> static Scene* SceneIn(int slot)
    {
        return static_cast<Scene*>(GetTaskScene(&GetTaskPool()->slots[slot]));
    }

    // The sound-effect channels now holding `name`; it rises by one with every play.
    static int SeCount(const char* name)
    {
        int n = 0;
        for (const SoundChannelEntry& e : GetSoundManager().SeChannels())
            if (e.sound->Source() && std::strcmp(e.sound->Source()->Name(), name) == 0)
                ++n;
        return n;
    }

    // The music channel that holds `name` and plays, or null.
    static const SoundChannelEntry* PlayingBgm(const char* name)
    {
        for (const SoundChannelEntry& e : GetSoundManager().BgmChannels())
            if (e.busy && e.sound->Source() && std::strcmp(e.sound->Source()->Name(), name) == 0
                && e.sound->Streamer().State() == Dix::SoundStreamer::kStatePlaying)
                return &e;
        return nullptr;
    }

    std::vector<std::string> missingImages;
    int frame = 0; // frames run so far

private:
    void StartSound()
    {
        GetTextureManager().ClearOggCache();
        GetTextureManager().OggCache().SetMemberReader([](const char* name, std::vector<uint8_t>& bytes) {
            static const soundtest::Bytes tone = soundtest::Tone(44100, 1, 44100, 440);
            if (std::strncmp(name, "bgm/", 4) != 0 && std::strncmp(name, "se/", 3) != 0)
                return false;
            bytes = tone;
            return true;
        });
        GetSoundManager().PreloadSe(SceneSoundDevice());
        // Every effect channel to a name no scene plays, so that counts start from zero.
        for (int i = 0; i < cSoundManager::kSeChannels; ++i)
            GetSoundManager().PlaySe("none");
    }

    static void StopSounds()
    {
        GetSoundManager().StopCurrentBgm();
        const auto lists = { &GetSoundManager().SeChannels(), &GetSoundManager().BgmChannels() };
        for (const auto* list : lists)
            for (const SoundChannelEntry& e : *list)
                e.sound->Streamer().StopAndRewind();
        GetSoundManager().ReleaseFinishedChannels();
        // A music channel counts as taken while its fade runs, which lasts seconds of real
        // time: every streamer starts afresh for the next test.
        for (const auto* list : lists)
            for (const SoundChannelEntry& e : *list)
                e.sound->Streamer().Reset();
        GetTextureManager().ClearOggCache();
        GetTextureManager().OggCache().SetMemberReader(ReadArchiveMember);
    }
};

} // namespace scenetest
