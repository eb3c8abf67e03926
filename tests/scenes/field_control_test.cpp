// The field scene's player control and camera: the arrows in town and in a quest, Z and X,
// the camera tweens with their one-frame lag and the look-at lock (through the game task and
// the system update), and the follow camera of quests (cFieldCamera::Follow on its own).
#include "game_scene_fixture.h"
#include "graphics/camera.h"
#include "platform/input/key_codes.h"
#include "scenes/field_camera.h"
#include "world/geometry.h"
#include "world/player.h"

#include <cmath>
#include <initializer_list>

namespace {

using namespace scenetest;
using plat::input::kKeyLeft;
using plat::input::kKeyRight;

constexpr float kPi = 3.1415927f;

class FieldControlTest : public GameSceneFixture {
protected:
    // map/fight.dat (the player at (100, 5, 100) facing -z, two characters 60 ahead), in town
    // or in a quest with the follow camera off and the camera's yaw at `cameraYaw`.
    void Stand(bool quest, float cameraYaw = 0.0f)
    {
        Scripts({ { "start",
            quest ? u8"SetSceneWord 1\nLoadMap \"map/fight.dat\"\nWait 999"
                  : u8"LoadMap \"map/fight.dat\"\nWait 999" } });
        StartGame();
        Scene().fieldCamera.followDisabled = 1;
        Scene().currentCamera->rotation.y = cameraYaw;
        ASSERT_TRUE(Until([this] { return Hero() && Hero()->state == kStateIdle; }, 60));
    }

    cPlayer* Hero() { return Scene().player; }

    // Holds the keys for `frames` frames; how far the player went in x and z.
    dx::Vec4 Hold(std::initializer_list<int> keys, int frames)
    {
        const dx::Vec4 from = Hero()->position;
        for (int i = 0; i < frames; ++i)
            Frame(keys);
        return { Hero()->position.x - from.x, 0, Hero()->position.z - from.z, 0 };
    }
};

struct DirectionCase {
    const char* name;
    std::initializer_list<int> keys;
    float heading; // the yaw the player turns to (faces -z at 0, +x at -pi/2)
};

TEST_F(FieldControlTest, InTownTheArrowsWalkAlongTheWorldsDirections)
{
    const DirectionCase cases[] = {
        { "up", { kKeyUp }, kPi },
        { "down", { kKeyDown }, 0.0f },
        { "right", { kKeyRight }, -kPi / 2 },
        { "left", { kKeyLeft }, kPi / 2 },
        { "up and left", { kKeyUp, kKeyLeft }, 3 * kPi / 4 },
        { "up wins over down", { kKeyUp, kKeyDown }, kPi },
        { "right wins over left", { kKeyLeft, kKeyRight }, -kPi / 2 },
    };
    for (const DirectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        Stand(false, 0.7f);
        const dx::Vec4 went = Hold(c.keys, 20);
        EXPECT_NEAR(std::fabs(WrapAngle(Hero()->turnTarget.y)), std::fabs(c.heading), 1e-5f);
        // Facing yaw h, a character walks along (-sin h, -cos h).
        const float length = std::hypot(went.x, went.z);
        EXPECT_GT(length, 10.0f) << "walked";
        EXPECT_NEAR(went.x / length, -std::sin(c.heading), 0.05f);
        EXPECT_NEAR(went.z / length, -std::cos(c.heading), 0.05f);
        ShutdownTasks();
        InitTasks();
    }
}

TEST_F(FieldControlTest, InAQuestTheArrowsWalkRelativeToTheCamerasYaw)
{
    for (const float yaw : { 0.7f, -1.2f }) {
        SCOPED_TRACE(yaw);
        Stand(true, yaw);
        Hold({ kKeyUp }, 1);
        EXPECT_NEAR(WrapAngle(Hero()->turnTarget.y), WrapAngle(kPi + yaw), 1e-5f) << "away from the camera";
        ShutdownTasks();
        InitTasks();
        Stand(true, yaw);
        Hold({ kKeyUp, kKeyLeft }, 1);
        EXPECT_NEAR(WrapAngle(Hero()->turnTarget.y), WrapAngle(3 * kPi / 4 + yaw), 1e-5f);
        ShutdownTasks();
        InitTasks();
    }
}

TEST_F(FieldControlTest, ZWithNobodyInFrontLetsTheArrowsActInTheSameFrame)
{
    Stand(false);
    Frame({ kKeyZ, kKeyRight });
    EXPECT_EQ(Scene().state, kSceneIdle);
    EXPECT_EQ(Scene().inputLocked, 0);
    EXPECT_EQ(Script(1), nullptr) << "no talk";
    EXPECT_NEAR(WrapAngle(Hero()->turnTarget.y), -kPi / 2, 1e-5f);
    EXPECT_NE(Hero()->state, kStateAttack) << "no attack in town";
}

TEST_F(FieldControlTest, ZAttacksAndXStartsTheSpecialAttackInAQuest)
{
    GetProgressRecord().data.equipmentLevels[0] = 1; // the special attack's skill level
    Stand(true);
    Frame({ kKeyZ });
    EXPECT_TRUE(Hero()->state == kStateAttack || Hero()->attacking) << "the first swing";
    ShutdownTasks();
    InitTasks();
    GetProgressRecord().data.equipmentLevels[0] = 1;
    Stand(true);
    const std::int32_t sp = Hero()->status.sp;
    Frame({ kKeyX });
    EXPECT_EQ(Hero()->status.sp, sp - 3) << "skill level 1 costs 3 SP";
}

TEST_F(FieldControlTest, XInTownAndEveryKeyWhileLockedDoNothing)
{
    GetProgressRecord().data.equipmentLevels[0] = 1;
    Stand(false);
    const std::int32_t sp = Hero()->status.sp;
    Frame({ kKeyX });
    EXPECT_EQ(Hero()->status.sp, sp);
    EXPECT_EQ(Hero()->state, kStateIdle);
    Scene().inputLocked = 1;
    const dx::Vec4 went = Hold({ kKeyUp, kKeyZ }, 10);
    EXPECT_EQ(went.x, 0.0f);
    EXPECT_EQ(went.z, 0.0f);
    EXPECT_EQ(Scene().state, kSceneIdle);
}

// A camera tween is applied a frame after each step. Then the end is applied once more, and
// the tweens count as busy until the frame after: a script waiting for the camera goes on in
// that frame. (The tweens' delay, 0 when the scene is built, has run out in its first update.)
TEST_F(FieldControlTest, CameraTweensApplyTheirValuesAFrameLate)
{
    Scripts({ { "start", u8"MoveCameraEye 0 0 30 3\nWaitCamera\nAssign %0 = 1\nWait 999" } });
    StartGame();
    const Camera& camera = *Scene().currentCamera;
    const cTween& tween = Scene().cameraMoveTween;
    ASSERT_EQ(tween.points.size(), 3u);
    const float start = tween.start.z;
    const struct {
        float z;
        bool busy;
    } frames[] = {
        { start, true }, // the start, stepped to the first point (the start on a curve)
        { tween.points[0].z, true },
        { tween.points[1].z, true },
        { 30.0f, true }, // the end, once more
        { 30.0f, false },
    };
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE(i);
        Frame();
        EXPECT_EQ(camera.position.z, frames[i].z);
        EXPECT_EQ(Scene().cameraTweensBusy, frames[i].busy);
        EXPECT_EQ(Var(0), frames[i].busy ? 0 : 1);
    }
}

TEST_F(FieldControlTest, TheLookAtPointOverridesTheCamerasTurn)
{
    Scripts(
        { { "start", u8"TurnCamera 0 2 0 30\nSetLookPoint 50 0 100\nWait 20\nClearLookPoint\nWait 999" } });
    StartGame();
    const Camera& camera = *Scene().currentCamera;
    for (int i = 0; i < 10; ++i) {
        Frame();
        const dx::Vec4 toward = AnglesToward({ 50, 0, 100, 1 }, camera.position);
        EXPECT_EQ(camera.rotation.y, toward.y);
        EXPECT_EQ(camera.rotation.x, toward.x);
    }
    ASSERT_TRUE(Until([this] { return Scene().lookAtLocked == 0 && !Scene().cameraTweensBusy; }));
    EXPECT_EQ(camera.rotation.y, 2.0f) << "the turn's own end once unlocked";
}

// The follow camera on its own: camera 1 and the player's live position and rotation in the
// progress record.
class FollowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetProgressRecord().Reset();
        camera.Reset();
        camera.up = { 0, 1, 0 };
        follow.camera = &camera;
    }

    // The player standing still at p, seen there at the last step too.
    void StandAt(const dx::Vec4& p)
    {
        GetProgressRecord().status.livePosition = p;
        follow.lastPlayerPosition = p;
    }

    static float Flat(const dx::Vec4& a, const dx::Vec4& b) { return std::hypot(a.x - b.x, a.z - b.z); }

    Camera camera;
    cFieldCamera follow;
};

TEST_F(FollowTest, TheCameraKeepsBetween100And110FromThePlayer)
{
    const dx::Vec4 player { 10, 0, 20, 1 };
    // The camera at the player's height, `distance` away from it along +z.
    const struct {
        float distance;
        float change; // of the distance on the ground
    } cases[] = {
        { 120.0f, -0.5f * std::cos(0.3f) }, // closes in at the still player's 0.5 (pitch 0.3)
        { 110.25f, -0.5f * std::cos(0.3f) }, { 110.0f, 0.0f }, { 105.0f, 0.0f }, { 100.0f, 0.0f },
        { 99.75f, 0.5f * std::cos(0.3f) }, // backs away
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        StandAt(player);
        camera.position = { player.x, player.y, player.z + c.distance, 1 };
        follow.Follow();
        EXPECT_NEAR(Flat(player, camera.position) - c.distance, c.change, 1e-4f);
        EXPECT_EQ(camera.rotation.x, 0.3f);
        EXPECT_EQ(camera.rotation.y, AnglesToward(player, camera.position).y) << "facing the player";
        EXPECT_EQ(camera.rotation.z, 0.0f);
    }
}

TEST_F(FollowTest, TheCameraSettles38AboveThePlayerInHalfUnitSteps)
{
    const struct {
        float above;
        float change;
    } cases[] = {
        { 38.3f, 0.0f }, // within the dead band of 0.5
        { 37.7f, 0.0f },
        { 38.0f, 0.0f },
        { 38.7f, -0.5f },
        { 37.0f, 0.5f },
        { 80.0f, -0.5f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.above);
        StandAt({ 0, 4, 0, 1 });
        camera.position = { 0, 4 + c.above, 104, 1 };
        follow.Follow();
        EXPECT_FLOAT_EQ(camera.position.y, 4 + c.above + c.change);
    }
}

TEST_F(FollowTest, TheCameraMovesByThePlayersSpeedDampedWhileItTurns)
{
    constexpr float kDegree = 1.0f / 57.295776f;
    const struct {
        float turn; // of the player's yaw since the last step
        float factor;
    } cases[] = {
        { 0.0f, 1.0f }, { 0.5f * kDegree, 0.76f }, { -0.5f * kDegree, 0.76f }, { 0.82f * kDegree, 0.1f },
        { 0.75f * kDegree, 1.0f }, { 30.0f * kDegree, 1.0f },
        { 2 * kPi + 0.5f * kDegree, 0.76f }, // the yaws are compared within a turn
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.turn);
        const dx::Vec4 player { 0, 0, 0, 1 };
        GetProgressRecord().status.livePosition = player;
        GetProgressRecord().status.liveRotation = { 0, c.turn, 0, 1 };
        follow.lastPlayerPosition = { 2, 0, 0, 1 }; // moved 2 this frame
        follow.lastPlayerRotation = { 0, 0, 0, 1 };
        camera.position = { 0, 38, 150, 1 };
        follow.Follow();
        EXPECT_NEAR(150.0f - camera.position.z, 2 * c.factor * std::cos(0.3f), 1e-4f);
    }
}

TEST_F(FollowTest, TheFirstStepComparesWithTheOriginAndTheLastValuesAreKept)
{
    const dx::Vec4 player { 60, 0, 80, 1 };
    GetProgressRecord().status.livePosition = player;
    GetProgressRecord().status.liveRotation = { 0, 0.25f, 0, 1 };
    camera.position = { 60, 38, 300, 1 };
    follow.Follow();
    EXPECT_NEAR(300.0f - camera.position.z, 100.0f * std::cos(0.3f), 1e-3f)
        << "the whole distance from (0, 0, 0) in one step";
    EXPECT_EQ(follow.lastPlayerPosition.x, 60.0f);
    EXPECT_EQ(follow.lastPlayerRotation.y, 0.25f);
    EXPECT_EQ(follow.lastCameraRotation.x, 0.3f);
    EXPECT_EQ(camera.lookAt.z, camera.position.z) << "the view follows the rig";

    const dx::Vec4 stays = camera.position;
    follow.followDisabled = 1;
    GetProgressRecord().status.livePosition = { 0, 0, 0, 1 };
    follow.Follow();
    EXPECT_EQ(camera.position.z, stays.z) << "nothing while disabled";
    follow.followDisabled = 0;
    follow.camera = nullptr;
    follow.Follow();
}

} // namespace
