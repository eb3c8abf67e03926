#pragma once

#include "app/frame_loop.h"
#include "assembler.h"
#include "graphics/camera.h"
#include "platform/text/cp932.h"
#include "scenes/scene_fixture.h"
#include "scripting/field_commands.h"
#include "scripting/scenario_player.h"
#include "scripting/script_owner.h"
#include "scripting/script_screen.h"
#include "ui/window_fixture.h"
#include "world/field_fixture.h"
#include "world/progress_record.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace scripttest {

using graphicstest::Member;
using graphicstest::SolidPng;
using scenetest::kKeyDown;
using scenetest::kKeyUp;
using scenetest::kKeyX;
using scenetest::kKeyZ;

inline constexpr char kClickSe[] = "se/se_kagemusica_system38.ogg";

// The bytes of a script in the text form; the test fails with the compiler's messages when
// the text has faults.
inline std::vector<unsigned char> Asm(std::u8string_view source)
{
    const scriptc::Assembly assembly
        = scriptc::Assemble(std::string_view(reinterpret_cast<const char*>(source.data()), source.size()));
    for (const scriptc::Diagnostic& d : assembly.errors)
        ADD_FAILURE() << scriptc::FormatDiagnostic("script", d);
    return { assembly.bytes.begin(), assembly.bytes.end() };
}

// Text of the game (CP932) from UTF-8, for comparing with what the scripts show.
inline std::string Game(std::u8string_view utf8)
{
    return plat::Utf8ToCp932(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

// The loaded texture of that name, or null.
inline TextureHandle* Texture(const char* name)
{
    return GetTextureManager().Find(name);
}

// The commands that act on the field, its characters or its player: their cases run on the
// field scene (field_commands_test.cpp), every other command's on a test owner.
inline const std::set<std::string>& FieldSceneCommands()
{
    static const std::set<std::string> names = [] {
        std::set<std::string> all = { "FieldTurnCommand", "FieldTurnCommand2", "SetMapFolder",
            "FieldCommandA", "FieldProgressCommand" };
        for (const CommandBinding& binding : kFieldCommandBindings)
            all.insert(std::string(binding.name));
        return all;
    }();
    return names;
}

// A screen that closes after a number of updates with a given result.
class TestScreen : public cScriptScreen {
public:
    TestScreen(int framesOpen, std::int32_t result, std::vector<std::string>* log)
        : framesOpen_(framesOpen)
        , result_(result)
        , log_(log)
    {
    }
    ~TestScreen() override { log_->push_back("screen deleted"); }
    void Init() override { log_->push_back("screen init"); }
    bool Update() override { return ++updates_ >= framesOpen_; }
    std::int32_t Result() const override { return result_; }

private:
    int framesOpen_;
    std::int32_t result_;
    int updates_ = 0;
    std::vector<std::string>* log_;
};

// The scene side of the scripts for the commands that need no field: it records what only the
// scene could do. (The commands of the field run on the field scene itself.)
class TestOwner : public cScriptOwner {
public:
    // The players go before the log that their open screens write into when deleted.
    ~TestOwner() override { DestroyScenarioPlayers(scripts); }

    void DisableFieldCameraFollow() override { Log("DisableFieldCameraFollow"); }
    std::unique_ptr<cScriptScreen> CreateSaveScreen() override
    {
        Log("CreateSaveScreen");
        if (!makeScreens)
            return nullptr;
        return std::make_unique<TestScreen>(screenFrames, -1, &calls);
    }
    std::unique_ptr<cScriptScreen> CreateQuestSelect() override
    {
        Log("CreateQuestSelect");
        if (!makeScreens)
            return nullptr;
        return std::make_unique<TestScreen>(screenFrames, questChosen, &calls);
    }

    void Log(std::string call) { calls.push_back(std::move(call)); }
    static std::string Vec(const dx::Vec4& v)
    {
        char text[96];
        std::snprintf(text, sizeof text, "(%g,%g,%g,%g)", v.x, v.y, v.z, v.w);
        return text;
    }

    std::vector<std::string> calls;
    int screenFrames = 3; // updates until a screen closes
    std::int32_t questChosen = -1;
    bool makeScreens = true; // false: the factories fail
};

// Placement files of the tests, on the fixture stage (a walled floor from -200 to 200):
// "map/stand.dat": the player (facing -z), a villager 12 in front of it facing it, another 60
// behind and a trigger sphere in the far corner; "map/fight.dat": the player and two
// character records 60 ahead, for the spawn list.
inline std::vector<Member> TestMaps()
{
    static const std::vector<Member> maps = {
        { "map/stand.dat",
            fieldtest::CompileMap("map stage 7 0 0 0 0 0 0\n"
                                  "player chara 1 100 5 100 0 0 0\n"
                                  "chara chara 2 100 0 88 0 180deg 0\n"
                                  "chara chara 2 100 0 160 0 0 0\n"
                                  "map sphere 0 -120 0 -120 0 0 0\n") },
        { "map/fight.dat",
            fieldtest::CompileMap("map stage 7 0 0 0 0 0 0\n"
                                  "player chara 0 100 5 100 0 0 0\n"
                                  "chara chara 17 100 0 40 0 180deg 0\n"
                                  "chara chara 17 130 0 40 0 180deg 0\n") },
    };
    return maps;
}

// The members of the game's archive that the status window, the quest banner and the sky
// of the field scene show.
inline std::vector<Member> FieldSceneImages()
{
    std::vector<Member> images;
    for (const char* name : { "sys/statusWindow.png", "sys/statusgage.png", "sys/hpgage.png",
             "sys/spgage.png", "sys/num16.png", "sys/battleInfo.png", "sys/battlemesQuestStart.png",
             "sys/battlemesQuestClear.png", "sys/battlemesQuestFailed.png" })
        images.push_back({ name, fieldtest::GameMember(name) });
    return images;
}

// The scenes' fixture (the recording backend, the fade overlay, the system message, playable
// sounds and the task pool as at start-up) over an archive with the pictures of the scripts,
// the demo models of the field's tests, the field scene's images and the test maps, and with
// the scripts given to Scripts in Data2.dat. Each Frame is the program's own system update
// with the keys given.
class ScriptArchiveFixture : public scenetest::SceneFixture {
public:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // The screen capture as at start-up, on this device.
        gm().ReleaseTexture(0);
        GetTextureManager().RegisterScreenCapture();
        GetProgressRecord().Reset();
        plat::CrtSrand(fieldtest::kSeed);
    }

    std::vector<Member> Members() const override
    {
        std::vector<Member> m = SceneFixture::Members();
        m.insert(m.end(),
            {
                { "font/font19.png", uitest::GeneratedFile("font/font19.png") },
                { "font/font25.png", uitest::GeneratedFile("font/font25.png") },
                { "sys/MessageWindow.png", SolidPng(800, 200, 0xC0000040) },
                { "sys/NameWindow.png", SolidPng(200, 40, 0xC0000040) },
                { "sys/chara.png", SolidPng(100, 200, 0xFFFF0000) },
                { "sys/chara2.png", SolidPng(120, 240, 0xFF00FF00) },
                { "sys/event.png", SolidPng(320, 180, 0xFF0000FF) },
                { "sys/mask.png",
                    graphicstest::Png(8, 2, [](int x, int) { return 0xFF000000u | (x * 0x202020u); }) },
                { "sys/bgblack.png", SolidPng(4, 4, 0xFF000000) },
                { "sys/bgmoning.png", SolidPng(4, 4, 0xFF80C0FF) },
                { "sys/bgafter.png", SolidPng(4, 4, 0xFFFFA060) },
                { "sys/bgnight.png", SolidPng(4, 4, 0xFF102040) },
            });
        const std::vector<Member> images = FieldSceneImages();
        m.insert(m.end(), images.begin(), images.end());
        // The field's members, but for those named already (the glyph atlas).
        for (const Member& member : fieldtest::FieldMembers(TestMaps())) {
            const bool named = std::any_of(
                m.begin(), m.end(), [&](const Member& other) { return other.first == member.first; });
            if (!named)
                m.push_back(member);
        }
        return m;
    }

    // Data2.dat: the scripts "script/<name>.bin" and the frame pictures.
    void Scripts(const std::vector<std::pair<std::string, std::u8string_view>>& scripts)
    {
        std::vector<Member> members = { { "sys/frame01.png", SolidPng(64, 32, 0xFF00FF00) } };
        for (const auto& [name, text] : scripts)
            members.push_back({ "script/" + name + ".bin", Asm(text) });
        folder->write("data/Data2.dat", graphicstest::ArchiveBytes(members));
    }

    // One frame with exactly these keys down.
    void Frame(std::initializer_list<int> down = {})
    {
        plat::input::KeyboardState keys {};
        for (int code : down)
            keys[code] = plat::input::kDownBit;
        UpdateSystem(keys, {}, {});
    }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame();
    }

    // Frames without keys until `done` holds, at most `limit`; the frames run.
    template <class Predicate> int FramesUntil(Predicate done, int limit = 600)
    {
        int n = 0;
        while (!done() && n < limit) {
            Frame();
            ++n;
        }
        EXPECT_TRUE(done()) << "still waiting after " << limit << " frames";
        return n;
    }

    // A key down for one frame, then up for one.
    void Tap(int key)
    {
        Frame({ key });
        Frame();
    }

    using SceneFixture::PlayingBgm;
    using SceneFixture::SeCount;
    static SpriteSlot& Slot(int index) { return gm().spriteSlots[index]; }
};

// The scripts of a test owner, updated by a scene task of their own.
class ScriptFixture : public ScriptArchiveFixture {
public:
    void SetUp() override
    {
        ScriptArchiveFixture::SetUp();
        owner = std::make_unique<TestOwner>();
        owner->currentCamera = &GetCameras()[1];
        SetTaskScene(CreateTask(0, &ScriptTask), owner.get());
        Frame();
    }

    void TearDown() override
    {
        ShutdownTasks();
        owner.reset();
        ScriptArchiveFixture::TearDown();
    }

    // The script in slot 0 (or 1).
    bool Run(const char* name, int slot = 0) { return CreateScenarioPlayer(owner->scripts, name, slot); }

    cScenarioPlayer* Player(int slot = 0) { return owner->scripts.slots[slot].get(); }

    std::unique_ptr<TestOwner> owner;

private:
    static std::uint8_t ScriptTask(TaskRecord* record)
    {
        if (GetTaskQuitRequest(record) == 0)
            UpdateScenarioPlayers(static_cast<TestOwner*>(GetTaskScene(record))->scripts);
        return 0;
    }
};

} // namespace scripttest
