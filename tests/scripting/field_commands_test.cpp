// The commands of the field, each written in the text form as the script "start" of a game
// scene and run on the field scene itself (its first field update runs the script's first
// statements); each case observes the command's effect on the field, its characters, the
// player or the camera.
#include "content/enemy_table.h"
#include "graphics/camera.h"
#include "scenes/game_scene_fixture.h"
#include "world/chara.h"
#include "world/geometry.h"
#include "world/player.h"

#include <functional>
#include <set>
#include <string>

namespace {

using scripttest::TestOwner;

// Declared ahead because FieldCase names the class in its function signatures, while the class
// itself needs FieldCase as its parameter type. A reference to an incomplete type is enough there.
class FieldCommandTest;

// One row of the table. The command string also becomes part of the test's name and is what the
// coverage test looks up, so it must match the command's spelling exactly and hold only letters,
// digits and underscores.
struct FieldCase {
    const char* command; // the command whose effect is observed
    // A view that owns nothing. The rows use string literals, which live as long as the program; a
    // view of a temporary string would dangle by the time the test runs.
    std::u8string_view script;
    std::function<void(FieldCommandTest&)> before; // before the game scene is made
    std::function<void(FieldCommandTest&)> check; // after the script's first frame
};

// The checks are lambdas outside the class, so whatever they call has to be public here. That is
// why the fixture's names are brought in again by using declarations.
class FieldCommandTest : public scenetest::GameSceneFixture, public ::testing::WithParamInterface<FieldCase> {
public:
    using GameSceneFixture::Frames;
    using GameSceneFixture::FramesUntil;
    using GameSceneFixture::Scene;
    using GameSceneFixture::Var;

    cField& Field() { return Scene().field; }
    // The number is a place in the field's current list and not a lasting identity: after a
    // removal the same number can mean another character.
    cChara* C(int n) { return Scene().Chara(n); }
    Camera& Eye() { return *Scene().currentCamera; }
    ProgressRecord& Progress() { return GetProgressRecord(); }
    static std::string V(const dx::Vec4& v) { return TestOwner::Vec(v); }
    // The yaw of a rotation brought into -pi to pi.
    static float Yaw(const dx::Vec4& r) { return WrapAngle(r.y); }
};

// Stands in for a step that a case doesn't need. The test calls before without checking it, and
// calling an empty std::function would throw.
void Nothing(FieldCommandTest&)
{
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FieldCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const FieldCase& c, std::ostream* os)
{
    *os << c.command;
}

// map/stand.dat: 0 the player at (100, 5, 100) facing -z, 1 a villager at (100, 0, 88) facing
// it, 2 a villager at (100, 0, 160) facing -z, and a trigger sphere at (-120, 0, -120).
// map/fight.dat: the player and two character records at (100, 0, 40) and (130, 0, 40).
std::vector<FieldCase> Cases()
{
    using T = FieldCommandTest;
    // Yaw 0 faces -z and grows toward -x: +pi/2 is -x, pi is +z and -pi/2 is +x.
    constexpr float kRight = -1.5707964f; // the yaw that faces +x
    return {
        { "LoadMap", u8"SetPointA 10 5 20\nLoadMap \"map/stand.dat\"\nWait 999", Nothing,
            [](T& t) {
                // A fatal assertion leaves only this lambda, which is enough to keep the lines
                // below from following a null player.
                ASSERT_NE(t.Field().player, nullptr);
                EXPECT_EQ(t.Scene().player, t.Field().player) << "the scene takes the field's player";
                EXPECT_EQ(t.Field().charaList.size(), 3u);
                EXPECT_EQ(t.Field().sphereList.size(), 1u);
                EXPECT_EQ(t.Field().questMode, 0);
                EXPECT_EQ(t.Scene().player->weapon, nullptr) << "no sword in town";
                EXPECT_EQ(t.Scene().player->position.x, 10.0f) << "the pending position taken";
                EXPECT_EQ(t.Scene().player->position.z, 20.0f);
                // SetPointA asked for height 5, so a lower value shows that the player was already
                // moved by an update after being placed.
                EXPECT_LT(t.Scene().player->position.y, 5.0f) << "the field updated once";
                EXPECT_EQ(t.Field().pendingPositionSet, 0);
            } },
        { "LoadMap",
            u8"SetSceneWord 1\nSetSceneMode 1\nSetPointA 10 5 20\nLoadMap \"map/fight.dat\"\nWait 999",
            Nothing,
            [](T& t) {
                ASSERT_NE(t.Scene().player, nullptr);
                EXPECT_EQ(t.Field().questMode, 1);
                EXPECT_NE(t.Scene().player->weapon, nullptr) << "the sword in a quest";
                EXPECT_EQ(t.Field().keepOverrides, 1);
                // x is still the 100 of the map's own record and not the 10 of SetPointA. The
                // pending point is neither applied nor dropped, so its flag stays set.
                EXPECT_EQ(t.Scene().player->position.x, 100.0f) << "the placement waits";
                EXPECT_EQ(t.Field().pendingPositionSet, 1);
            } },
        { "SpawnChara", u8"SpawnChara 17\nSpawnChara 999\nSpawnChara -1\nWait 999", Nothing,
            [](T& t) {
                // No map is loaded, so the list starts empty and the one entry can only come from
                // model 17; 999 and -1 add nothing. The assertion also guards the index below.
                ASSERT_EQ(t.Field().charaList.size(), 1u) << "a model outside the table spawns nothing";
                const ObjectListEntry& entry = t.Field().charaList[0];
                EXPECT_EQ(entry.type, kObjectChara);
                EXPECT_EQ(entry.modelIndex, 17);
                EXPECT_EQ(entry.tableChoice, kTableChoiceChara);
                EXPECT_EQ(t.Field().enemyRow, -1);
            } },
        { "SetCharaPosition",
            u8"LoadMap \"map/stand.dat\"\nSetCharaPosition 1 50 2 60\nSetCharaPosition 3 1 1 1\nWait 999",
            Nothing, [](T& t) { EXPECT_EQ(T::V(t.C(1)->position), "(50,2,60,1)"); } },
        { "SetCharaRotation", u8"LoadMap \"map/stand.dat\"\nSetCharaRotation 2 0 1.5 0\nWait 999", Nothing,
            [](T& t) {
                // The command sets the goal of a turn, in radians, and not the rotation itself, so
                // the check reads turnTarget.
                EXPECT_FLOAT_EQ(T::Yaw(t.C(2)->turnTarget), 1.5f);
                EXPECT_EQ(t.C(2)->turnFramesLeft, 10) << "the default turn";
            } },
        { "CharaDash", u8"LoadMap \"map/stand.dat\"\nCharaDash 2 4\nWait 999", Nothing,
            [](T& t) {
                EXPECT_EQ(t.C(2)->state, kStateMove);
                // Four steps at 5 frames each give 20 frames. At 2 units each they cover 8 units,
                // which takes z from 160 to 152.
                EXPECT_EQ(t.C(2)->moveTween.total, 20) << "5 frames a step";
                EXPECT_FLOAT_EQ(t.C(2)->moveTween.end.z, 152.0f) << "2 units a step ahead (-z)";
            } },
        { "CharaDash", u8"LoadMap \"map/stand.dat\"\nCharaDash 2 0\nWaitCharas\nAssign %0 = 1\nWait 999",
            Nothing,
            [](T& t) {
                // A dash of no frames would hold the character in its move, and the script
                // waiting for it, for ever.
                t.FramesUntil([&] { return t.Var(0) == 1; }, 60);
                // Reaching the assignment to %0 proves that WaitCharas let go. The character must
                // then be idle on its starting z of 160, since no steps means no distance.
                EXPECT_EQ(t.C(2)->state, kStateIdle);
                EXPECT_EQ(t.C(2)->position.z, 160.0f);
            } },
        { "CharaMoveTo", u8"LoadMap \"map/stand.dat\"\nCharaMoveTo 2 60 0 160 20\nWait 999", Nothing,
            [](T& t) {
                EXPECT_EQ(t.C(2)->state, kStateMove);
                EXPECT_EQ(t.C(2)->moveTween.total, 20);
                EXPECT_EQ(t.C(2)->moveTween.end.x, 60.0f);
                // The target (60, 0, 160) differs from the start (100, 0, 160) in x alone, so the
                // heading is exactly -x.
                EXPECT_FLOAT_EQ(T::Yaw(t.C(2)->turnTarget), 1.5707964f) << "turned toward -x";
            } },
        { "CharaMoveTo",
            u8"LoadMap \"map/stand.dat\"\nCharaMoveTo 2 60 0 160 0\nWaitCharas\nAssign %0 = 1\nWait 999",
            Nothing,
            [](T& t) {
                t.FramesUntil([&] { return t.Var(0) == 1; }, 60);
                EXPECT_EQ(t.C(2)->state, kStateIdle);
                EXPECT_EQ(t.C(2)->position.x, 60.0f) << "a move of no frames ends on its target";
            } },
        { "CharaTurnTo", u8"LoadMap \"map/stand.dat\"\nCharaTurnTo 2 90 30\nCharaTurnTo 5 90 30\nWait 999",
            Nothing,
            [](T& t) {
                // This command takes degrees, unlike SetCharaRotation: 90 becomes about 1.5708
                // radians. The second statement names character 5, which the map doesn't have, and
                // must not stop the script.
                EXPECT_FLOAT_EQ(T::Yaw(t.C(2)->turnTarget), 90 * 0.017453292f);
                EXPECT_EQ(t.C(2)->turnFramesLeft, 30);
            } },
        { "FieldTurnCommand",
            u8"LoadMap \"map/stand.dat\"\nFieldTurnCommand 0 2 20\nFieldTurnCommand 2 7 20\nWait 999",
            Nothing,
            [](T& t) {
                // Character 2 is straight ahead in +z, from z 100 to 160 at the same x. That
                // heading is half a turn, which may come out as pi or -pi, so the sign is dropped.
                EXPECT_FLOAT_EQ(std::fabs(T::Yaw(t.C(0)->turnTarget)), 3.1415927f) << "the player faces +z";
                EXPECT_EQ(t.C(0)->turnFramesLeft, 20);
                EXPECT_LE(t.C(2)->turnFramesLeft, 0) << "no character 7";
            } },
        { "FieldTurnCommand2",
            u8"LoadMap \"map/stand.dat\"\nSetCameraEye 300 40 88\nFieldTurnCommand2 1 15\nFieldTurnCommand2 "
            u8"9 15\nWait "
            u8"999",
            Nothing,
            [](T& t) {
                // The camera is placed at the villager's own z of 88, which makes the heading
                // exactly +x. Its height of 40 would tilt the villager if pitch were taken over
                // too, hence the check that x stays 0.
                EXPECT_FLOAT_EQ(T::Yaw(t.C(1)->turnTarget), kRight) << "toward the camera, heading only";
                EXPECT_EQ(t.C(1)->turnTarget.x, 0.0f);
                EXPECT_EQ(t.C(1)->turnFramesLeft, 15);
            } },
        { "CharaPlayMotion", u8"LoadMap \"map/stand.dat\"\nCharaPlayMotion 1 1 0.5\nWait 999", Nothing,
            [](T& t) { EXPECT_EQ(t.C(1)->state, kStatePlayMotion); } },
        { "CharaPlayMotionOnce", u8"LoadMap \"map/stand.dat\"\nCharaPlayMotionOnce 1 1 0.5\nWait 999",
            Nothing, [](T& t) { EXPECT_EQ(t.C(1)->state, kStatePlayMotionOnce); } },
        { "CharaSetMotionEndRatio", u8"LoadMap \"map/stand.dat\"\nCharaSetMotionEndRatio 1 1 0.9\nWait 999",
            Nothing,
            [](T& t) {
                EXPECT_EQ(t.C(1)->endRatioMode, 1);
                EXPECT_FLOAT_EQ(t.C(1)->endRatio, 0.9f);
            } },
        { "SetCharaFloat", u8"LoadMap \"map/stand.dat\"\nSetCharaFloat 1 0.75\nWait 999", Nothing,
            [](T& t) { EXPECT_FLOAT_EQ(t.C(1)->returnBlendTime, 0.75f); } },
        { "ShowChara", u8"LoadMap \"map/stand.dat\"\nShowChara 1 0\nShowChara 2 0\nShowChara 2 7\nWait 999",
            Nothing,
            [](T& t) {
                EXPECT_EQ(t.C(1)->flags & kDrawnFlag, 0u);
                // Character 2 is hidden first and then shown with 7, so the flag has to be set
                // again, and by a value other than 1.
                EXPECT_EQ(t.C(2)->flags & kDrawnFlag, kDrawnFlag);
            } },
        { "RemoveChara", u8"LoadMap \"map/stand.dat\"\nRemoveChara 1\nRemoveChara 7\nWait 999", Nothing,
            [](T& t) {
                ASSERT_EQ(t.Field().charaList.size(), 2u);
                // Character 1 stood at z 88, so finding z 160 under that number means the former
                // character 2 took its place.
                EXPECT_EQ(t.C(1)->position.z, 160.0f) << "the later character moved down";
                EXPECT_NE(t.Scene().player, nullptr);
            } },
        { "RemoveChara", u8"LoadMap \"map/stand.dat\"\nRemoveChara 0\nWait 999", Nothing,
            [](T& t) {
                EXPECT_EQ(t.Field().charaList.size(), 2u);
                EXPECT_EQ(t.Field().player, nullptr);
                EXPECT_EQ(t.Scene().player, nullptr) << "the scene lets go of the removed player";
                // Further updates run with no player, so that any step still relying on the
                // removed one would show itself.
                t.Frames(3);
            } },
        { "RemoveChara", u8"LoadMap \"map/stand.dat\"\nRemoveChara -1\nWait 999", Nothing,
            [](T& t) {
                EXPECT_TRUE(t.Field().charaList.empty());
                EXPECT_EQ(t.Scene().player, nullptr);
                EXPECT_EQ(t.Field().mapList.size(), 1u) << "characters only";
                t.Frames(3);
            } },
        { "WaitCharas", u8"LoadMap \"map/stand.dat\"\nCharaDash 2 3\nWaitCharas\nAssign %0 = 1\nWait 999",
            Nothing,
            [](T& t) {
                // Three steps of 5 frames make 15. Only a lower bound is checked, as the script
                // may notice the end of the dash a little later.
                const int frames = t.FramesUntil([&] { return t.Var(0) == 1; }, 60);
                EXPECT_GE(frames, 15) << "the dash lasts 15 frames";
                for (const ObjectListEntry& e : t.Field().charaList)
                    EXPECT_EQ(static_cast<const cChara*>(e.object)->state, kStateIdle);
            } },
        { "GetObjectFlag",
            u8"Assign %2 = 7\nSetPointA -120 5 -120\nLoadMap \"map/stand.dat\"\nGetObjectFlag %1 "
            u8"0\nGetObjectFlag %2 "
            u8"1\nWait 999",
            Nothing,
            [](T& t) {
                // The pending point puts the player at x and z -120, over the sphere's centre.
                EXPECT_EQ(t.Var(1), 1) << "the player stands in the sphere";
                // %2 was set to 7 beforehand, so a 0 proves that the command wrote its answer for
                // a missing sphere instead of leaving the variable alone.
                EXPECT_EQ(t.Var(2), 0) << "no sphere 1";
            } },
        { "SetPointA", u8"SetPointA 1 2 3\nWait 999", Nothing,
            [](T& t) {
                EXPECT_EQ(T::V(t.Field().pendingPosition), "(1,2,3,1)");
                EXPECT_EQ(t.Field().pendingPositionSet, 1);
            } },
        { "SetPointB", u8"SetPointB 0 1.5 0\nLoadMap \"map/stand.dat\"\nWait 999", Nothing,
            [](T& t) {
                // The pending rotation reaches the player as a turn target, so it is looked for
                // there and not in the current rotation.
                EXPECT_FLOAT_EQ(t.Scene().player->turnTarget.y, 1.5f);
                EXPECT_EQ(t.Field().pendingRotationSet, 0) << "taken by the load";
            } },
        { "GetPointAFlag",
            u8"SetPointA 1 5 3\nGetPointAFlag %1\nLoadMap \"map/stand.dat\"\nGetPointAFlag %2\nWait 999",
            Nothing,
            [](T& t) {
                // %1 is read between SetPointA and the load, %2 after the load has used up the
                // point, so the same command must give 1 and then 0.
                EXPECT_EQ(t.Var(1), 1);
                EXPECT_EQ(t.Var(2), 0);
            } },
        { "SetCharaTalkScript", u8"LoadMap \"map/stand.dat\"\nSetCharaTalkScript 1 \"town/board\"\nWait 999",
            Nothing, [](T& t) { EXPECT_STREQ(t.C(1)->talkScriptName, "town/board"); } },
        { "PushPair", u8"SetSceneWord 1\nPushPair 1 1\nPushPair 500 0\nLoadMap \"map/fight.dat\"\nWait 999",
            Nothing,
            [](T& t) {
                // Pairs are pushed before the load and handed to the character records in order,
                // the player's not counted: the pair 1 1 goes to character 1 and 500 0 to
                // character 2. The first number picks the enemy row, the second marks a target.
                EXPECT_EQ(t.C(1)->status.maxHp, kEnemyTable[1].hp);
                EXPECT_EQ(t.C(1)->target, 1);
                // Only the first pair carries a 1 as its second number, so one target is left to
                // count.
                EXPECT_EQ(t.Progress().remainingTargets, 1);
                // A row outside the enemy table counts as -1: the record's own model, AI
                // kind 1, no numbers of a row.
                EXPECT_EQ(t.Field().charaList[2].modelIndex, 17);
                EXPECT_EQ(t.C(2)->aiKind, 1);
                EXPECT_EQ(t.C(2)->status.maxHp, 0);
                EXPECT_EQ(t.C(2)->target, 0);
            } },
        { "SetSceneFlagD", u8"SetSceneFlagD\nWait 999", Nothing,
            [](T& t) { EXPECT_EQ(t.Field().skipCharacters, 1); } },
        { "SetSceneFlagD", u8"SetSceneFlagD\nLoadMap \"map/stand.dat\"\nWait 999", Nothing,
            [](T& t) {
                EXPECT_TRUE(t.Field().charaList.empty())
                    << "every character record left out, the player's too";
                EXPECT_EQ(t.Field().mapList.size(), 1u);
                EXPECT_EQ(t.Field().skipCharacters, 0) << "once";
            } },
        { "SetMapFolder", u8"SetFieldImage 2\nSetMapFolder 4\nWait 999", Nothing,
            [](T& t) {
                // SetFieldImage 2 comes first on purpose: the sky has to change from 2 to 0 for
                // the folder command's own effect to be seen.
                EXPECT_STREQ(t.Field().mapFolder, "map/dan3/");
                EXPECT_EQ(t.Scene().skySprite.texture, t.Scene().skyTextures[0]) << "a dungeon's black sky";
            } },
        { "SetMapFolder",
            u8"SetMapFolder 3\nSetFieldImage 2\nSetMapFolder 8\nSetMapFolder 9\nSetMapFolder -1\nWait 999",
            Nothing,
            [](T& t) {
                // The folder chosen by 3 must survive the 8, 9 and -1 that follow, none of which
                // selects a folder.
                EXPECT_STREQ(t.Field().mapFolder, "map/fild3/");
                // Image 2 is set after folder 3, so this line tests the three rejected numbers:
                // treating one of them as a dungeon would have put the sky back to 0.
                EXPECT_EQ(t.Scene().skySprite.texture, t.Scene().skyTextures[2]) << "the sky stays outdoors";
            } },
        { "FieldCommandA", u8"LoadMap \"map/stand.dat\"\nFieldCommandA\nWait 999", Nothing,
            [](T& t) {
                // The expected eye is worked out from the player's present position, because the
                // height has already changed from the record's 5. Behind a player facing -z means
                // a larger z.
                const dx::Vec4 p = t.Scene().player->position;
                EXPECT_EQ(T::V(t.Eye().position), T::V({ p.x, p.y + 30, p.z + 60, 1 }))
                    << "60 behind the player (which faces -z) and 30 above";
                EXPECT_EQ(T::V(t.Eye().rotation), T::V(AnglesToward(p, t.Eye().position)));
                EXPECT_GT(t.Eye().rotation.x, 0.0f) << "pitched down at the player";
            } },
        { "FieldCommandA", u8"SetCameraEye 1 2 3\nFieldCommandA\nWait 999", Nothing,
            [](T& t) { EXPECT_EQ(T::V(t.Eye().position), "(1,2,3,1)") << "no player"; } },
        { "FieldProgressCommand", u8"LoadMap \"map/stand.dat\"\nFieldProgressCommand\nWait 999",
            [](T& t) {
                // Lowered before the scene exists, so that full values afterwards can only come
                // from the command.
                t.Progress().status.hp = 5;
                t.Progress().status.sp = 1;
            },
            [](T& t) {
                const PlayerStatus& status = t.Progress().status;
                EXPECT_EQ(status.hp, status.maxHp);
                EXPECT_EQ(status.sp, status.maxSp);
                // The player object holds a status of its own besides the progress record, so a
                // refill of the record alone would not be enough.
                EXPECT_EQ(t.Scene().player->status.hp, status.maxHp) << "the player takes the values";
            } },
        { "FieldProgressCommand", u8"FieldProgressCommand\nWait 999",
            [](T& t) { t.Progress().status.hp = 5; },
            [](T& t) {
                EXPECT_EQ(t.Progress().status.hp, t.Progress().status.maxHp) << "without a map too";
            } },
    };
}

TEST_P(FieldCommandTest, HasItsEffect)
{
    const FieldCase& c = GetParam();
    // The script and the case's preparation both have to be in place before StartGame, which runs
    // the first field update and with it the script's first statements.
    Scripts({ { "start", c.script } });
    c.before(*this);
    StartGame();
    // Each script ends in a long Wait and so should still be alive here. If it is gone, the check
    // would only report misleading failures.
    ASSERT_NE(Script(), nullptr);
    c.check(*this);
}

// Several commands have more than one case and test names must be unique, so the index goes in
// front: 0_LoadMap and 1_LoadMap. Inserting a row renumbers the ones after it.
std::string CaseName(const ::testing::TestParamInfo<FieldCase>& info)
{
    return std::to_string(info.index) + "_" + info.param.command;
}

INSTANTIATE_TEST_SUITE_P(EveryFieldCommand, FieldCommandTest, ::testing::ValuesIn(Cases()), CaseName);

// Works in one direction: it finds a field command without a row, but not a row whose name is no
// command. It compares names only and doesn't look into the scripts.
TEST(FieldCommandTable, EveryCommandOfTheFieldHasACase)
{
    std::set<std::string> covered;
    for (const FieldCase& c : Cases())
        covered.insert(c.command);
    for (const std::string& name : scripttest::FieldSceneCommands())
        EXPECT_TRUE(covered.count(name)) << name << " has no case";
}

class FieldCommandOperands : public scenetest::GameSceneFixture { };

// The field's commands pass exactly their operands: each is followed by a count that runs.
TEST_F(FieldCommandOperands, AreReadInStep)
{
    const struct {
        const char8_t* statement;
        // Every statement starts with 8 bytes. As the rows show, a whole-number operand adds 2, a
        // %variable or a decimal operand 4, and a string 2 more than its characters:
        // "map/stand.dat" is 2 + 13. The 90 of CharaTurnTo is a decimal operand although written
        // without a point.
        int bytes; // of the statement, by the operands of its command
    } cases[] = {
        { u8"LoadMap \"map/stand.dat\"", 8 + 2 + 13 },
        { u8"SpawnChara %1", 8 + 4 },
        { u8"SetCharaPosition 1 1.5 2 3", 8 + 2 + 12 },
        { u8"SetCharaRotation %1 0 3.14 0", 8 + 4 + 12 },
        { u8"CharaDash 1 4", 8 + 4 },
        { u8"CharaMoveTo 1 1 2 3 %2", 8 + 2 + 12 + 4 },
        { u8"CharaTurnTo 1 90 30", 8 + 2 + 4 + 2 },
        { u8"CharaPlayMotion 1 2 0.5", 8 + 4 + 4 },
        { u8"ShowChara 1 0", 8 + 4 },
        { u8"RemoveChara 5", 8 + 2 },
        { u8"WaitCharas", 8 },
        { u8"GetObjectFlag %3 2", 8 + 4 + 2 },
        { u8"SetPointA 1 2 3", 8 + 12 },
        { u8"SetCharaTalkScript 2 \"board\"", 8 + 2 + 7 },
        { u8"PushPair 1 1", 8 + 4 },
        { u8"SetPointB 0 1.5 0", 8 + 12 },
        { u8"GetPointAFlag %4", 8 + 4 },
        { u8"CharaPlayMotionOnce 1 3 0.25", 8 + 4 + 4 },
        { u8"CharaSetMotionEndRatio 1 0 0.9", 8 + 4 + 4 },
        { u8"SetSceneFlagD", 8 },
        { u8"SetCharaFloat 1 0.3", 8 + 2 + 4 },
    };
    // A newly bound command makes this fail until a row is added. Only the numbers are compared,
    // so a doubled row could hide a missing one.
    ASSERT_EQ(std::size(cases), std::size(kFieldCommandBindings));
    std::u8string text;
    // If a command took too many or too few operand bytes, the script would go on reading from the
    // wrong place and the count after it would go astray. No row may write %0, which is the
    // counter; the rows use %1 to %4.
    for (const auto& c : cases)
        text += std::u8string(c.statement) + u8"\nAssign %0 += 1\n";
    text += u8"Wait 999";
    Scripts({ { "start", text } });
    StartGame();
    // Through WaitCharas, which yields.
    FramesUntil([this] { return Script() && Script()->waitCounter == 999; }, 60);
    // One count per row: a smaller total means that some statement threw the script out of step.
    EXPECT_EQ(Var(0), static_cast<std::int32_t>(std::size(cases)));
    // The assembled result is 16 bytes longer than the statement itself, so WaitCharas comes to 24
    // and leaves 8. The cast is there for the message, since a narrow stream won't print char8_t
    // text.
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<int>(scripttest::Asm(c.statement).size()) - 16, c.bytes)
            << reinterpret_cast<const char*>(c.statement);
}

} // namespace
