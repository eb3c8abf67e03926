// The field scene on GL over the demo archive the build made: the town and a fight of quest 1,
// each frame compared with frames of the same state drawn with a known change (the 3D pass
// seeing nothing, a character hidden), so that the draw order around the 3D pass and an empty
// or misplaced scene show.
#include "../graphics/demo_data_fixture.h"
#include "assembler.h"
#include "gl_task_fixture.h"
#include "platform/input/key_codes.h"
#include "scenes/game_scene.h"
#include "scenes/scene_tasks.h"
#include "ui/system_message.h"
#include "world/effect_list.h"
#include "world/player.h"
#include "world/progress_record.h"

#include <cmath>
#include <initializer_list>
#include <string_view>

namespace {

using namespace gltest;

// A rectangle of the screen.
struct Box {
    int x0, y0, x1, y1;
    bool Contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// Inside the frames of the status panel and of the message window; both are translucent
// (alpha 0xD8 to 0xE8), so at most an eighth of what lies behind them shows through.
constexpr Box kStatusWindow { 24, 24, 276, 100 };
constexpr Box kMessageWindow { 256, 544, 1024, 688 };
constexpr int kShowThrough = 48;

class GlFieldScene : public GlTaskScene {
protected:
    // The game task with the script "start" over the built Data1.dat.
    void Start(std::u8string_view start)
    {
        OpenDeviceIn(graphicstest::FolderWithBuiltArchive(), 1280, 720);
        if (HasFatalFailure())
            return;
        const scriptc::Assembly script
            = scriptc::Assemble(std::string_view(reinterpret_cast<const char*>(start.data()), start.size()));
        ASSERT_TRUE(script.errors.empty());
        folder->write("data/Data2.dat",
            graphicstest::ArchiveBytes(
                { { "script/start.bin", { script.bytes.begin(), script.bytes.end() } } }));
        StartTasks();
        GetSystemMessage()->Setup();
        GetProgressRecord().Reset();
        game_ = CreateTask(0, GameTask);
    }

    void TearDown() override
    {
        if (GetTaskPool())
            ShutdownTasks();
        GetEffectList().Clear();
        cSystemMessage* message = GetSystemMessage();
        message->text.ReleaseGlyphs();
        message->window.Release();
        message->dim.Release();
        GlTaskScene::TearDown();
    }

    // One frame of the system update (the scene's task), then the render.
    void Play(std::initializer_list<int> keys = {})
    {
        Step(keys);
        Render();
    }

    cFieldScene& Scene() { return static_cast<cGameScene*>(GetTaskScene(game_))->fieldScene; }

    // The frame again with camera 1 looking straight up from far above the field: the 3D
    // pass draws nothing, the sky and the windows stay.
    std::vector<uint32_t> FrameWithoutThe3D()
    {
        Camera& camera = GetCameras()[1];
        const dx::Matrix view = camera.view;
        camera.view = dx::MatrixLookAtLH({ 0, 100000, 0 }, { 0, 100001, 0 }, { 0, 0, 1 });
        std::vector<uint32_t> px = Frame();
        camera.view = view;
        return px;
    }

    // The frame again with the object's drawn flag clear.
    std::vector<uint32_t> FrameWithout(cBase& object)
    {
        object.flags &= ~kDrawnFlag;
        std::vector<uint32_t> px = Frame();
        object.flags |= kDrawnFlag;
        return px;
    }

    // Where a point of the field lands on the screen through camera 1.
    static dx::Vec3 OnScreen(const dx::Vec4& p)
    {
        const Camera& camera = GetCameras()[1];
        const dx::Vec3 ndc = dx::Vec3TransformCoord({ p.x, p.y, p.z }, camera.view * camera.projection);
        return { (ndc.x + 1) * 640, (1 - ndc.y) * 360, ndc.z };
    }

    // Pixels of `a` and `b` inside (or, with `outside`, outside) the box that differ by more
    // than the tolerance, and the pixels compared.
    struct Count {
        int differ = 0, compared = 0;
    };
    Count Compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const Box& box,
        bool outside = false, int tolerance = 6) const
    {
        Count c;
        for (int y = 0; y < 720; ++y)
            for (int x = 0; x < 1280; ++x) {
                if (box.Contains(x, y) == outside)
                    continue;
                ++c.compared;
                c.differ += Near(At(a, x, y), At(b, x, y), tolerance) ? 0 : 1;
            }
        return c;
    }

    // The windows over the 3D pass, the sky under it and the 3D field over most of the screen.
    void ExpectTheLayers(const std::vector<uint32_t>& frame, std::initializer_list<Box> windows)
    {
        const std::vector<uint32_t> sky = FrameWithoutThe3D();
        for (const Box& window : windows)
            EXPECT_EQ(Compare(frame, sky, window, false, kShowThrough).differ, 0)
                << "a window under the 3D pass";
        const Count field = Compare(frame, sky, { 0, 0, 1280, 720 });
        EXPECT_GT(field.differ, field.compared / 3) << "the 3D field is missing, or under the sky";
        // Where the 3D field is drawn it hides the sky; the sky is no black screen.
        EXPECT_FALSE(Near(At(sky, 640, 360), 0xFF000000, 8)) << "no sky";
    }

private:
    TaskRecord* game_ = nullptr;
};

TEST_F(GlFieldScene, TheTownShowsTheFieldBetweenTheSkyAndTheStatusWindow)
{
    Start(u8"SetFieldImage 1\nSetCameraEye 0 140 -250\nSetCameraRotation 0.45 0 0\nLoadMap \"map/town.dat\"\n"
          u8"Wait 9999");
    for (int f = 0; f < 60; ++f)
        Play();
    ASSERT_NE(Scene().player, nullptr);
    ASSERT_EQ(Scene().field.charaList.size(), 9u);
    const std::vector<uint32_t> town = Frame();
    ExpectTheLayers(town, { kStatusWindow });
    // The top of the screen above the town's wall is the sky.
    const std::vector<uint32_t> sky = FrameWithoutThe3D();
    EXPECT_EQ(Compare(town, sky, { 300, 0, 980, 20 }).differ, 0) << "the sky behind the town";

    // The player stands where the camera sees it: hiding it changes pixels only around it.
    const dx::Vec3 at = OnScreen(Scene().player->position);
    const Box around { int(at.x) - 60, int(at.y) - 140, int(at.x) + 60, int(at.y) + 30 };
    const std::vector<uint32_t> hidden = FrameWithout(*Scene().player);
    EXPECT_GT(Compare(town, hidden, around).differ, 400) << "the player is drawn";
    EXPECT_EQ(Compare(town, hidden, around, true).differ, 0) << "and nothing else changes";
}

TEST_F(GlFieldScene, AFightShowsTheMonstersEffectsAndTheWindowsOverTheField)
{
    Start(u8"SetSceneWord 1\nSetFieldImage 1\nPushPair 0 1\nPushPair 0 1\nPushPair 0 1\n"
          u8"LoadMap \"map/quest1.dat\"\nWait 0\nFieldCommandA\nSetCharaPosition 1 -8 1 "
          u8"-318\nSetCharaPosition 2 8 1 -318\n"
          u8"ShowName \"ジャス\"\nShowMessage \"ここがラスター平原か。\\nまずは肩慣らしだ！\"\nWait 9999");
    for (int f = 0; f < 40; ++f)
        Play();
    ASSERT_NE(Scene().player, nullptr);
    // The monsters come at the player, which swings at them.
    for (int f = 0; f < 60; ++f)
        Play(f % 12 == 0 ? std::initializer_list<int> { plat::input::kKeyZ } : std::initializer_list<int> {});
    ASSERT_FALSE(GetEffectList().Entries().empty()) << "no hits";
    const std::vector<uint32_t> fight = Frame();
    ExpectTheLayers(fight, { kStatusWindow, kMessageWindow });

    cChara* monster = Scene().Chara(1);
    ASSERT_NE(monster, nullptr);
    const std::vector<uint32_t> hidden = FrameWithout(*monster);
    EXPECT_GT(Compare(fight, hidden, { 0, 0, 1280, 720 }).differ, 300) << "the monster is drawn";
}

} // namespace
