// Every command that needs no field, written in the text form with its operands and run for
// one frame of the scenario player; each case observes the command's effect. The commands of
// the field run on the field scene (field_commands_test.cpp).
#include "graphics/sprite_slot.h"
#include "script_fixture.h"
#include "scripting/script_tables.h"
#include "sound/sound_tables.h"
#include "world/chara.h"
#include "world/geometry.h"
#include "world/progress_record.h"

#include <functional>
#include <limits>
#include <set>
#include <string>

namespace {

using namespace scripttest;

class CommandTest;

// One row of the table: a script, an optional preparation and the check made after a single frame.
struct CommandCase {
    // Names the test and feeds the coverage check at the end of the file. It must match the name
    // in the opcode table exactly, even when the script uses other commands as well.
    const char* command; // the command whose effect is observed
    std::u8string_view script;
    // Runs when the player exists but has executed nothing, so variables and scene state set here
    // are what the first command sees.
    std::function<void(CommandTest&)> before; // with the player made, before its first frame
    // The player is passed as a pointer because commands such as End delete it; a check that
    // expects it gone compares with null.
    std::function<void(CommandTest&, cScenarioPlayer*)> check;
};

// Its members are public so that the lambdas of the table, which are not members, can call them.
class CommandTest : public ScriptFixture, public ::testing::WithParamInterface<CommandCase> {
public:
    ProgressRecord& Progress() { return GetProgressRecord(); }
    // Answers -999 for a player that has ended, so a check for 0 or 1 fails with a telling number
    // instead of following a null pointer.
    int Var(cScenarioPlayer* p, int index) { return p ? p->variables[index] : -999; }
    // Has no guard for null or for the index, so it takes a live player and a layer from 0 to 9.
    cCharLayer& LayerOf(cScenarioPlayer* p, int index) { return p->layers[index].layer; }
    SpriteSlot& SlotOf(const cObj2D& object) { return Slot(object.spriteSlot); }
    // The translation is in the fourth row of the matrix, x in column 0 and y in column 1.
    float X(const cObj2D& o) { return SlotOf(o).positionMatrix.m[3][0]; }
    float Y(const cObj2D& o) { return SlotOf(o).positionMatrix.m[3][1]; }
    // Gives the owner its four sky images and a sky sprite, which the commands that change the sky
    // act on. Cases about tone or field image call it as their preparation.
    void Sky()
    {
        // The order matters: a command's result is checked by index, with 3 as the night sky.
        const char* names[] = { "sys/bgblack.png", "sys/bgmoning.png", "sys/bgafter.png", "sys/bgnight.png" };
        for (int i = 0; i < 4; ++i)
            owner->skyTextures[i] = GetTextureManager().Load(names[i]);
        // Starts on image 0, so a change to another one can be seen.
        owner->skySprite.CreateFromTexture(owner->skyTextures[0]);
    }
};

// The preparation of cases that need none; an empty std::function would throw when called.
void Nothing(CommandTest&)
{
}

// Found by gtest through the argument's namespace; a failing case is then reported by its command
// and not as a dump of bytes.
void PrintTo(const CommandCase& c, std::ostream* os)
{
    *os << c.command;
}

// The cases; "command" names the command each one is about.
std::vector<CommandCase> Cases()
{
    using T = CommandTest;
    using P = cScenarioPlayer*;
    // -2147483648, whose negation does not fit in 32 bits. Subtracting it from the 100 gold of a
    // new game would give 2147483748, past the largest int, so SubGold must clamp to 999999. Being
    // a constant, it can be named in a lambda without a capture.
    constexpr std::int32_t kLeast = std::numeric_limits<std::int32_t>::min();
    // Two patterns recur in the scripts. A closing "Wait 999" parks the player, so the check still
    // finds it after the one frame. A closing "Assign %0 = 1" shows whether the command yields:
    // variable 0 stays 0 if the script stopped there for the frame and becomes 1 if it ran on.
    return {
        { "Wait", u8"Wait %2\nAssign %0 = 1", [](T& t) { t.Player()->variables[2] = 4; },
            [](T& t, P p) {
                // The operand comes from variable 2, and the count is still whole: the frame that
                // starts a wait does not use up any of it.
                EXPECT_EQ(p->waitCounter, 4);
                EXPECT_EQ(t.Var(p, 0), 0);
            } },
        { "End", u8"End\nAssign %0 = 1", Nothing, [](T&, P p) { EXPECT_EQ(p, nullptr); } },
        { "ShowName", u8"ShowName \"アリス\"\nWait 999", Nothing,
            [](T&, P p) {
                const cGMes& name = p->messageWindow.name;
                // Game() turns the UTF-8 literal into the encoding the game keeps its text in, so
                // both sides compare byte for byte.
                EXPECT_EQ(std::string(name.text), Game(u8"アリス"));
                // The three characters of the name are all visible in the first frame, whereas the
                // message text has an interval of 1 between characters.
                EXPECT_EQ(name.visibleCount, 3) << "typed at once";
                EXPECT_EQ(name.size, 22);
                EXPECT_EQ(name.priority, 4010);
                EXPECT_EQ(name.origin[0], 50.0f);
                EXPECT_EQ(name.origin[1], 402.0f);
                EXPECT_EQ(name.lineGap, 2);
                EXPECT_EQ(name.columnGap, 0);
                EXPECT_EQ(name.color, 0xFFFFFFFFu);
                EXPECT_EQ(name.shadowColor, 0xFF000000u);
            } },
        { "ShowMessage", u8"ShowMessage \"こんにちは\"\nAssign %0 = 1", Nothing,
            [](T& t, P p) {
                const cGMes& text = p->messageWindow.text;
                EXPECT_EQ(std::string(text.text), Game(u8"こんにちは"));
                // The script goes on only after a click, which is why the Assign behind the
                // message has not run.
                EXPECT_EQ(p->clickPending, 1);
                EXPECT_EQ(t.Var(p, 0), 0) << "the message yields";
                EXPECT_TRUE(p->messageWindow.visible);
                // Showing a message also asks for the window, so a script need not call
                // ShowMessageWindow first. The slide itself has not begun yet.
                EXPECT_EQ(p->messageWindow.state, cMessageWindow::kSlideInRequested);
                EXPECT_EQ(text.size, 25);
                EXPECT_EQ(text.interval, 1);
                EXPECT_EQ(text.priority, 4010);
                EXPECT_EQ(text.origin[0], 50.0f);
                EXPECT_EQ(text.origin[1], 460.0f);
                EXPECT_EQ(text.lineGap, 6);
                EXPECT_EQ(text.fadeIn, 5);
                EXPECT_EQ(text.shadowColor, 0xFF000000u);
            } },
        { "Nop3", u8"Nop3 %1 2 3\nAssign %0 = 1\nWait 999", Nothing,
            [](T& t, P p) { EXPECT_EQ(t.Var(p, 0), 1); } },
        { "If", u8"If %1 == 6 else x\nAssign %0 = 1\nx:\nWait 999",
            [](T& t) { t.Player()->variables[1] = 6; }, [](T& t, P p) { EXPECT_EQ(t.Var(p, 0), 1); } },
        { "Goto", u8"Goto x\nAssign %0 = 1\nx:\nWait 999", Nothing,
            [](T& t, P p) {
                // Variable 0 would be 1 if the jump had fallen through to the next line.
                EXPECT_EQ(t.Var(p, 0), 0);
                // Proves that the script went on at the label; a player that had merely stopped at
                // the jump would also leave variable 0 at 0.
                EXPECT_EQ(p->waitCounter, 999);
            } },
        { "Assign", u8"Assign %0 = 5\nAssign %0 *= %0\nWait 999", Nothing,
            [](T& t, P p) { EXPECT_EQ(t.Var(p, 0), 25); } },
        { "SetLayerImage", u8"SetLayerImage %1 \"sys/chara.png\"\nWait 999",
            [](T& t) { t.Player()->variables[1] = 2; },
            [](T& t, P p) {
                // The layer number is read from variable 1, which holds 2.
                EXPECT_EQ(p->layers[2].image, Texture("sys/chara.png"));
                ASSERT_TRUE(t.LayerOf(p, 2).HasSprite());
                // This command prepares the sprite and leaves it hidden; ShowLayer is the one that
                // makes it visible.
                EXPECT_EQ(t.SlotOf(t.LayerOf(p, 2)).shown, 2) << "loaded, not shown";
                EXPECT_EQ(t.LayerOf(p, 2).size[0], 100.0f);
            } },
        { "SetLayerImage",
            u8"SetLayerImage 1 \"sys/chara.png\"\nSetLayerImage -1 \"sys/chara2.png\"\nWait 999", Nothing,
            [](T& t, P p) {
                // The first command had filled layer 1, so the missing sprite is the work of the
                // -1.
                EXPECT_FALSE(t.LayerOf(p, 1).HasSprite());
                // A texture that is no longer held is not found by name, so null here means the
                // layer gave its image back.
                EXPECT_EQ(Texture("sys/chara.png"), nullptr);
                EXPECT_EQ(Texture("sys/chara2.png"), nullptr) << "-1 only clears";
            } },
        { "ShowLayer", u8"ShowLayer %1 \"sys/chara.png\" 100 -20 3000\nWait 999",
            [](T& t) { t.Player()->variables[1] = 4; },
            [](T& t, P p) {
                const cCharLayer& layer = t.LayerOf(p, 4);
                // Must come before the slot is read, since the lines below look it up through the
                // sprite. ASSERT leaves just this lambda.
                ASSERT_TRUE(layer.HasSprite());
                EXPECT_EQ(t.X(layer), 100.0f);
                EXPECT_EQ(t.Y(layer), -20.0f);
                // The last operand of the script, 3000, is the drawing priority.
                EXPECT_EQ(t.SlotOf(layer).priority, 3000);
                EXPECT_EQ(t.SlotOf(layer).blendMode, kBlendAlpha);
                EXPECT_EQ(t.SlotOf(layer).shown, 1);
            } },
        { "ShowLayer",
            u8"ShowLayer 10 \"sys/chara.png\" 0 0 3000\nShowLayer -1 \"sys/chara.png\" 0 0 3000\nWait 999",
            Nothing, [](T&, P) { EXPECT_EQ(Texture("sys/chara.png"), nullptr); } },
        { "MoveLayer", u8"ShowLayer 0 \"sys/chara.png\" 10 20 100\nMoveLayer 0 300 400 30 0\nWait 999",
            Nothing,
            [](T& t, P p) {
                // The values are those just set: 30 frames are left and the start is the position
                // ShowLayer gave, so the path has not taken a step in the frame that set it.
                const cCharLayer& layer = t.LayerOf(p, 0);
                EXPECT_EQ(layer.pathTarget[0], 300.0f);
                EXPECT_EQ(layer.pathTarget[1], 400.0f);
                EXPECT_EQ(layer.pathLeft, 30);
                EXPECT_EQ(layer.pathStart[0], 10.0f);
            } },
        { "FadeLayer", u8"ShowLayer 0 \"sys/chara.png\" 0 0 100\nFadeLayer 0 0 200 10\nWait 999", Nothing,
            [](T& t, P p) {
                // The operands are layer, first alpha, last alpha and frames. The layer jumps to
                // the first alpha, 0, at once and heads for 200.
                const cCharLayer& layer = t.LayerOf(p, 0);
                EXPECT_EQ(layer.fadeTween.frames, 10);
                EXPECT_EQ(layer.fadeTween.target, 200.0f);
                EXPECT_EQ(layer.alphaByte, 0);
            } },
        { "SetLayerAlpha", u8"ShowLayer 0 \"sys/chara.png\" 0 0 100\nSetLayerAlpha 0 128\nWait 999", Nothing,
            [](T& t, P p) { EXPECT_EQ(t.LayerOf(p, 0).alphaByte, 128); } },
        { "Transition", u8"Transition 0 30 \"sys/mask.png\" 0\nAssign %0 = 1", Nothing,
            [](T& t, P p) {
                // The old screen, kept in the texture "_copy", is drawn on this layer over the new
                // one and taken away through the mask.
                const cCharLayer& layer = p->transitionLayer;
                ASSERT_TRUE(layer.HasSprite());
                EXPECT_EQ(t.Var(p, 0), 0) << "the transition yields";
                EXPECT_EQ(p->transitionImages[0], Texture("_copy"));
                EXPECT_EQ(p->transitionImages[1], Texture("sys/mask.png"));
                EXPECT_EQ(t.SlotOf(layer).priority, 1000);
                // The alpha test does the work here: the reference value climbs from 0 to 255 in
                // 30 frames, and the pixels below it drop out, in the order the mask gives.
                EXPECT_EQ(t.SlotOf(layer).blendMode, kBlendAlphaTest);
                EXPECT_EQ(layer.alphaRef, 0);
                EXPECT_EQ(layer.alphaRefTween.frames, 30);
                EXPECT_EQ(layer.alphaRefTween.target, 255.0f);
            } },
        { "Transition", u8"Transition 0 20 \"\" 0\nWait 999", Nothing,
            [](T& t, P p) {
                // Here the layer is expected to blend and fade as a whole from 255 to 0 in 20
                // frames, with no climbing reference value.
                const cCharLayer& layer = p->transitionLayer;
                ASSERT_TRUE(layer.HasSprite());
                EXPECT_EQ(t.SlotOf(layer).blendMode, kBlendAlpha);
                EXPECT_EQ(layer.fadeTween.frames, 20);
                EXPECT_EQ(layer.fadeTween.target, 0.0f);
                EXPECT_EQ(layer.alphaByte, 255);
            } },
        { "SetPicture", u8"SetPicture \"sys/event.png\"\nWait 999", Nothing,
            [](T& t, P p) {
                EXPECT_EQ(p->pictureImage, Texture("sys/event.png"));
                ASSERT_TRUE(p->pictureLayer.HasSprite());
                // Priority 50 is lower than the 100 that many cases here give their layers.
                EXPECT_EQ(t.SlotOf(p->pictureLayer).priority, 50);
                EXPECT_EQ(t.SlotOf(p->pictureLayer).shown, 1);
                EXPECT_EQ(t.X(p->pictureLayer), 0.0f);
            } },
        { "ClearLayer",
            u8"ShowLayer 0 \"sys/chara.png\" 0 0 100\nShowLayer 1 \"sys/chara2.png\" 0 0 100\nClearLayer "
            u8"0\nWait 999",
            Nothing,
            [](T& t, P p) {
                EXPECT_FALSE(t.LayerOf(p, 0).HasSprite());
                EXPECT_EQ(p->layers[0].image, nullptr);
                // Clearing one layer must leave its neighbour alone.
                EXPECT_TRUE(t.LayerOf(p, 1).HasSprite());
                // The layer was the image's last holder, so the texture is gone too.
                EXPECT_EQ(Texture("sys/chara.png"), nullptr) << "given back";
            } },
        { "ClearLayer",
            u8"ShowLayer 0 \"sys/chara.png\" 0 0 100\nShowLayer 9 \"sys/chara2.png\" 0 0 100\nClearLayer "
            u8"-1\nWait "
            u8"999",
            Nothing,
            [](T& t, P p) {
                // -1 stands for all layers; 0 and 9 are the two ends of the range.
                EXPECT_FALSE(t.LayerOf(p, 0).HasSprite());
                EXPECT_FALSE(t.LayerOf(p, 9).HasSprite());
            } },
        { "WaitLayer",
            u8"ShowLayer 3 \"sys/chara.png\" 0 0 100\nFadeLayer 3 0 255 5\nWaitLayer 3\nAssign %0 = 1\nWait "
            u8"999",
            Nothing,
            [](T& t, P p) {
                // Remembers which layer is waited for. The script is held until that layer's fade
                // has run out.
                EXPECT_EQ(p->layerWait, 3);
                t.Frames(5);
                // After these five frames the fade has ended but the script has not looked again;
                // it goes on in the sixth, which is run next.
                EXPECT_EQ(t.Var(p, 0), 0) << "the fade runs five frames";
                t.Frame();
                // Fetches the player anew, as frames have been run since `p` was handed in.
                EXPECT_EQ(t.Var(t.Player(), 0), 1);
            } },
        { "WaitLayer", u8"WaitLayer 10\nAssign %0 = 1\nWait 999", Nothing,
            [](T& t, P p) {
                // Layer 10 is out of range, so nothing is waited for: -1 means no layer. The
                // command still ends the script's turn for this frame.
                EXPECT_EQ(p->layerWait, -1);
                EXPECT_EQ(t.Var(p, 0), 0) << "yields all the same";
            } },
        { "SetLayerScale", u8"ShowLayer 0 \"sys/chara.png\" 0 0 100\nSetLayerScale 0 500\nWait 999", Nothing,
            [](T& t, P p) {
                // Scales in scripts are in thousandths: 500 becomes 0.5 on both axes.
                EXPECT_EQ(t.LayerOf(p, 0).scale[0], 0.5f);
                EXPECT_EQ(t.LayerOf(p, 0).scale[1], 0.5f);
            } },
        { "ScaleLayer", u8"ShowLayer 0 \"sys/chara.png\" 0 0 100\nScaleLayer 0 1000 2000 10\nWait 999",
            Nothing,
            [](T& t, P p) {
                const cCharLayer& layer = t.LayerOf(p, 0);
                EXPECT_EQ(layer.scaleTween.frames, 10);
                EXPECT_EQ(layer.scaleTween.target, 2.0f);
                // From 1000 to 2000 thousandths in 10 frames is (2.0 - 1.0) / 10 = 0.1 a frame.
                // The layer is still at 1.0, before the first step.
                EXPECT_FLOAT_EQ(layer.scaleTween.delta, 0.1f);
                EXPECT_EQ(layer.scale[0], 1.0f);
            } },
        { "SetLayerRotation", u8"ShowLayer 0 \"sys/chara.png\" 0 0 100\nSetLayerRotation 0 90\nWait 999",
            Nothing,
            [](T& t, P p) {
                EXPECT_EQ(t.LayerOf(p, 0).rotation, 90.0f);
                // The layer keeps degrees and its sprite slot radians, so 90 becomes about 1.5708.
                EXPECT_FLOAT_EQ(t.SlotOf(t.LayerOf(p, 0)).angle, 90 * 0.017453292f);
            } },
        { "RotateLayer", u8"ShowLayer 0 \"sys/chara.png\" 0 0 100\nRotateLayer 0 0 45 9\nWait 999", Nothing,
            [](T& t, P p) {
                // The operands after the layer are the first angle, the last angle and the frames,
                // in the same order as for FadeLayer.
                EXPECT_EQ(t.LayerOf(p, 0).rotationTween.frames, 9);
                EXPECT_EQ(t.LayerOf(p, 0).rotationTween.target, 45.0f);
            } },
        { "MirrorLayer", u8"ShowLayer 0 \"sys/chara.png\" 0 0 100\nMirrorLayer 0 1\nWait 999", Nothing,
            [](T& t, P p) {
                const SpriteVertex* q = t.SlotOf(t.LayerOf(p, 0)).quad()->vertices;
                // Mirroring swaps the texture coordinates and leaves the corners in place, so
                // vertex 2, on the left edge, reads u = 1.
                EXPECT_EQ(q[2].u, 1.0f) << "the left edge shows the right of the image";
                EXPECT_EQ(q[0].u, 0.0f);
            } },
        { "SetMessageFrame", u8"SetMessageFrame \"sys/frame01.png\"\nWait 999", Nothing,
            [](T& t, P p) {
                const cMenuButton& picture = p->messageWindow.picture;
                ASSERT_NE(picture.image, nullptr);
                EXPECT_EQ(picture.image->width, 64);
                // In front of the message's text, whose priority is 4010.
                EXPECT_EQ(t.SlotOf(picture.layer).priority, 4100);
                EXPECT_EQ(t.Y(picture.layer), 357.0f);
            } },
        { "ReleaseMessageFrame", u8"SetMessageFrame \"sys/frame01.png\"\nReleaseMessageFrame\nWait 999",
            Nothing,
            [](T&, P p) {
                // The command must drop the image as well as the sprite; the texture lookup below
                // shows that nothing else kept hold of it.
                EXPECT_EQ(p->messageWindow.picture.image, nullptr);
                EXPECT_FALSE(p->messageWindow.picture.layer.HasSprite());
                EXPECT_EQ(Texture("sys/frame01.png"), nullptr);
            } },
        { "SetCameraEye", u8"SetCameraEye 1.5 -2 300\nWait 999", Nothing,
            [](T& t, P) { EXPECT_EQ(TestOwner::Vec(t.owner->currentCamera->position), "(1.5,-2,300,1)"); } },
        { "SetCameraRotation", u8"SetCameraRotation 0.25 3 -1\nWait 999", Nothing,
            [](T& t, P) { EXPECT_EQ(TestOwner::Vec(t.owner->currentCamera->rotation), "(0.25,3,-1,1)"); } },
        { "MoveCameraEye", u8"MoveCameraEye 10 20 30 %1\nWait 999",
            [](T& t) {
                // The frame count may come from a variable like any other operand; here it is 15.
                t.Player()->variables[1] = 15;
                t.owner->currentCamera->position = { 1, 2, 3, 1 };
            },
            [](T& t, P) {
                const cTween& tween = t.owner->cameraMoveTween;
                // The tween starts from wherever the camera stands at the time, not from a fixed
                // point.
                EXPECT_EQ(tween.start, (TweenVec4 { 1, 2, 3, 1 }));
                EXPECT_EQ(tween.end, (TweenVec4 { 10, 20, 30, 1 }));
                EXPECT_EQ(tween.total, 15);
                // Reads 1 for a tween under way; the next case sees it at 2 after the tween has
                // run through.
                EXPECT_EQ(tween.doneCounter, 1);
            } },
        { "MoveCameraEye", u8"MoveCameraEye 10 20 30 0\nWait 999", Nothing,
            [](T& t, P) {
                // A tween of no frames would never finish; it takes one.
                cTween& tween = t.owner->cameraMoveTween;
                EXPECT_EQ(tween.total, 1);
                // Stepped by hand here, so the end of the tween can be checked without running
                // more frames of the scene.
                tween.FrameUpdate();
                tween.FrameUpdate();
                EXPECT_EQ(tween.current, (TweenVec4 { 10, 20, 30, 1 }));
                EXPECT_EQ(tween.doneCounter, 2);
            } },
        { "TurnCamera", u8"TurnCamera 0 1.5 0 -3\nWait 999",
            [](T& t) {
                // A rotation other than zero shows that the turn begins at the camera's present
                // angles.
                t.owner->currentCamera->rotation = { 0.5f, 0, 0, 1 };
            },
            [](T& t, P) {
                const cTween& tween = t.owner->cameraTurnTween;
                EXPECT_EQ(tween.start, (TweenVec4 { 0.5f, 0, 0, 1 }));
                EXPECT_EQ(tween.end, (TweenVec4 { 0, 1.5f, 0, 1 }));
                // A negative count is raised to one frame just as zero is.
                EXPECT_EQ(tween.total, 1);
            } },
        { "SetLookPoint", u8"SetLookPoint 4 5 6\nWait 999", Nothing,
            [](T& t, P) {
                EXPECT_EQ(TestOwner::Vec(t.owner->lookAtPoint), "(4,5,6,1)");
                // The lock is what holds the camera on the point; ClearLookPoint is checked by
                // this flag alone.
                EXPECT_EQ(t.owner->lookAtLocked, 1);
            } },
        { "ClearLookPoint", u8"SetLookPoint 4 5 6\nClearLookPoint\nWait 999", Nothing,
            [](T& t, P) { EXPECT_EQ(t.owner->lookAtLocked, 0); } },
        { "WaitCamera", u8"WaitCamera\nAssign %0 = 1\nWait 999", [](T& t) { t.owner->cameraTweensBusy = 1; },
            [](T& t, P p) {
                // The script stays put while the owner's busy flag is set. The flag is cleared by
                // hand below, and the script goes on in the very next frame.
                EXPECT_TRUE(p->waitCamera);
                t.Frame();
                EXPECT_EQ(t.Var(p, 0), 0);
                t.owner->cameraTweensBusy = 0;
                t.Frame();
                EXPECT_EQ(t.Var(p, 0), 1);
                EXPECT_FALSE(p->waitCamera);
            } },
        { "FieldTweenTo", u8"FieldTweenTo 1 2 3 30\nWait 999",
            [](T& t) {
                // Differs from the target (1, 2, 3) by 10 in y and z, so there is a real angle to
                // turn through.
                t.owner->currentCamera->position = { 1, 12, 13, 1 };
            },
            [](T& t, P) {
                // Although the operands are a point in space, the command turns the camera and
                // does not move it: the turn tween is the one set, and the position below is
                // unchanged.
                const cTween& tween = t.owner->cameraTurnTween;
                EXPECT_EQ(TestOwner::Vec(FromTween(tween.end)),
                    TestOwner::Vec(AnglesToward({ 1, 2, 3, 1 }, { 1, 12, 13, 1 })))
                    << "the camera looks at the point";
                EXPECT_EQ(tween.total, 30);
                EXPECT_EQ(TestOwner::Vec(t.owner->currentCamera->position), "(1,12,13,1)");
            } },
        { "FieldTweenTo", u8"FieldTweenTo 1 2 3 0\nWait 999", Nothing,
            [](T& t, P) { EXPECT_EQ(t.owner->cameraTurnTween.total, 1) << "no tween of no frames"; } },
        { "ChainScript", u8"ChainScript \"next\"\nAssign %0 = 1", Nothing,
            [](T& t, P p) {
                // The player outlives the change of script, unlike after End.
                ASSERT_NE(p, nullptr);
                EXPECT_STREQ(p->scriptName, "next");
                // The owner's note of its main script has to follow as well, or it would name the
                // one just left.
                EXPECT_STREQ(t.owner->mainScriptName, "next");
                t.Frame();
                // 42 is set by the script "next", which the test adds for each case. It runs in
                // the following frame, and the Assign after the command is not reached.
                EXPECT_EQ(t.Var(t.Player(), 0), 42);
            } },
        { "ChainScript2", u8"ChainScript2 \"passed over\" \"next\"\nAssign %0 = 1", Nothing,
            [](T& t, P p) {
                ASSERT_NE(p, nullptr);
                // The first operand has no effect; the second names the script to go on with.
                EXPECT_STREQ(t.owner->mainScriptName, "next");
            } },
        { "ClearChoices", u8"SetChoice 0 \"はい\"\nClearChoices\nWait 999", Nothing,
            [](T&, P p) { EXPECT_EQ(p->choiceTexts[0][0], '\0'); } },
        { "SetChoice", u8"SetChoice 4 \"いいえ\"\nSetChoice 5 \"はい\"\nSetChoice -1 \"はい\"\nWait 999",
            Nothing,
            [](T&, P p) {
                // Choices are numbered 0 to 4. The attempts at 5 and -1 come later in the script
                // and must neither overwrite number 4 nor spill into the others.
                EXPECT_EQ(std::string(p->choiceTexts[4]), Game(u8"いいえ"));
                for (int i = 0; i < 4; ++i)
                    EXPECT_EQ(p->choiceTexts[i][0], '\0');
            } },
        { "OpenChoice", u8"OpenChoice\nAssign %0 = 1", Nothing,
            [](T& t, P p) {
                // Opening the choice changes the player's mode and yields, so the lines behind it
                // wait for the answer.
                EXPECT_EQ(p->mode, kScriptModeChoice);
                EXPECT_EQ(t.Var(p, 0), 0);
            } },
        { "GetChoice", u8"GetCounter 1 %2\nGetChoice %3\nWait 999",
            [](T& t) { t.Progress().data.equipmentLevels[1] = 6; },
            [](T& t, P p) { EXPECT_EQ(t.Var(p, 3), 6); } },
        { "FadeOut", u8"FadeOut 1 20\nWait 999", Nothing,
            [](T&, P) {
                // The overlay is shared by the whole program and reached through a global; these
                // checks look at its first script step.
                EXPECT_TRUE(GetFadeOverlay().IsBusy());
                // The first operand picks the colour: 1 gives white here, and 0 gives black in the
                // FadeIn case.
                EXPECT_EQ(GetFadeOverlay().sprite.color & 0xFFFFFFu, 0xFFFFFFu);
                EXPECT_EQ(GetFadeOverlay().script[0].count, 20);
                // Positive values cover the screen and negative ones uncover it, so FadeIn has
                // -255 in the same place.
                EXPECT_EQ(GetFadeOverlay().script[0].value, 255.0f);
            } },
        { "FadeIn", u8"FadeIn 0 10\nWait 999", Nothing,
            [](T&, P) {
                EXPECT_TRUE(GetFadeOverlay().IsBusy());
                EXPECT_EQ(GetFadeOverlay().sprite.color & 0xFFFFFFu, 0u);
                EXPECT_EQ(GetFadeOverlay().script[0].count, 10);
                EXPECT_EQ(GetFadeOverlay().script[0].value, -255.0f);
            } },
        { "OpenSaveLoad", u8"OpenSaveLoad\nAssign %0 = 1", Nothing,
            [](T& t, P p) {
                // The save screen is run by the player's mode, not by the command itself, which
                // just switches to it and yields.
                EXPECT_EQ(p->mode, kScriptModeSave);
                EXPECT_EQ(t.Var(p, 0), 0);
            } },
        { "OpenQuestSelect", u8"OpenQuestSelect\nAssign %0 = 1", Nothing,
            [](T&, P p) { EXPECT_EQ(p->mode, kScriptModeQuestSelect); } },
        { "SetSceneWord", u8"SetSceneWord 7\nWait 999", Nothing,
            [](T& t, P) { EXPECT_EQ(t.owner->inQuest, 7); } },
        { "SetSceneWordB", u8"SetSceneWordB -2\nWait 999", Nothing,
            [](T& t, P) { EXPECT_EQ(t.owner->inQuest, -2); } },
        { "EndQuest", u8"EndQuest 2\nAssign %0 = 1", Nothing,
            [](T& t, P p) {
                // The operand picks the owner's next state: 2 for cleared, 1 for failed and 0 for
                // the start banner. The player ends with the command.
                EXPECT_EQ(t.owner->state, kSceneQuestCleared);
                EXPECT_EQ(p, nullptr);
            } },
        { "EndQuest", u8"EndQuest 1\nWait 999", Nothing,
            [](T& t, P) { EXPECT_EQ(t.owner->state, kSceneQuestFailed); } },
        { "EndQuest", u8"EndQuest 0\nWait 999", Nothing,
            [](T& t, P) { EXPECT_EQ(t.owner->state, kSceneStartBanner); } },
        { "EndQuest", u8"EndQuest 3\nWait 999", [](T& t) { t.owner->state = 6; },
            [](T& t, P p) {
                // 3 picks no state, so the 6 put there beforehand must survive.
                EXPECT_EQ(t.owner->state, 6);
                EXPECT_EQ(p, nullptr) << "ends all the same";
            } },
        { "ShowSystemMessage", u8"ShowSystemMessage \"記録しますか？\"\nWait 999", Nothing,
            [](T&, P p) {
                // The text is kept in the player for the mode to show; the window is not checked
                // here.
                EXPECT_EQ(p->mode, kScriptModeSystemMessage);
                EXPECT_EQ(std::string(p->systemText), Game(u8"記録しますか？"));
            } },
        { "AskYesNo", u8"AskYesNo \"記録しますか？\"\nWait 999", Nothing,
            [](T&, P p) { EXPECT_EQ(p->mode, kScriptModeYesNo); } },
        { "GetLoadedFlag", u8"GetLoadedFlag %2\nWait 999", [](T& t) { t.Progress().data.loadedFlag = 1; },
            [](T& t, P p) { EXPECT_EQ(t.Var(p, 2), 1); } },
        { "ClearLoadedFlag", u8"ClearLoadedFlag\nWait 999", [](T& t) { t.Progress().data.loadedFlag = 1; },
            [](T& t, P) { EXPECT_EQ(t.Progress().data.loadedFlag, 0); } },
        { "SetSceneState18", u8"SetSceneState18\nAssign %0 = 1", Nothing,
            [](T& t, P p) {
                // The owner changes state, and the script yields so that nothing more of it runs
                // in that frame.
                EXPECT_EQ(t.owner->state, kSceneBackToMainScript);
                EXPECT_EQ(t.Var(p, 0), 0);
            } },
        { "GetProgressWordB", u8"GetProgressWordB %1\nWait 999", [](T& t) { t.Progress().killCount = 12; },
            [](T& t, P p) { EXPECT_EQ(t.Var(p, 1), 12); } },
        { "GetProgressWordA", u8"GetProgressWordA %1\nWait 999",
            [](T& t) { t.Progress().remainingTargets = 3; }, [](T& t, P p) { EXPECT_EQ(t.Var(p, 1), 3); } },
        { "ClearProgressWordA", u8"ClearProgressWordA\nWait 999",
            [](T& t) { t.Progress().remainingTargets = 3; },
            [](T& t, P) { EXPECT_EQ(t.Progress().remainingTargets, 0); } },
        { "SetSceneFlagC", u8"SetSceneFlagC 1\nWait 999", Nothing,
            [](T& t, P) { EXPECT_EQ(t.owner->inputLocked, 1); } },
        { "SetSceneFlagC", u8"SetSceneFlagC 0\nWait 999",
            [](T& t) {
                // The talk state is the one that must block the command; with the lock set
                // beforehand, a 0 that got through would show.
                t.owner->state = kSceneTalk;
                t.owner->inputLocked = 1;
            },
            [](T& t, P) { EXPECT_EQ(t.owner->inputLocked, 1) << "only while the scene is idle"; } },
        { "WaitFade", u8"WaitFade\nWait 999", Nothing,
            [](T&, P p) { EXPECT_EQ(p->mode, kScriptModeWaitFade); } },
        { "SetScreenTone", u8"SetScreenTone 2\nWait 999", [](T& t) { t.Sky(); },
            [](T& t, P) {
                const dx::Vec4& tint = t.Progress().tintColour;
                EXPECT_EQ(TestOwner::Vec(tint), "(120,90,190,255)");
                // Tone 2 changes both the tint and the sky, which goes to image 3 and not to image
                // 2.
                EXPECT_EQ(t.owner->skySprite.texture, t.owner->skyTextures[3]);
            } },
        { "SetScreenTone", u8"SetScreenTone 2\nSetScreenTone 3\nSetScreenTone 5\nWait 999",
            [](T& t) { t.Sky(); },
            [](T& t, P) {
                // The tint is that of tone 3. This also shows that tone 5, the last command, is
                // out of range and changes nothing.
                EXPECT_EQ(TestOwner::Vec(t.Progress().tintColour), "(170,160,200,255)");
                EXPECT_EQ(t.owner->skySprite.texture, t.owner->skyTextures[3])
                    << "tone 3 keeps the night sky";
            } },
        { "SetTint", u8"SetTint 5\nWait 999", Nothing,
            [](T& t, P) { EXPECT_EQ(t.Progress().tintSwitch, 1); } },
        { "SetProgressFlagB", u8"SetProgressFlagB -1\nWait 999", Nothing,
            [](T& t, P) { EXPECT_EQ(t.Progress().secondFlag, 1); } },
        { "SetFieldImage", u8"SetFieldImage 2\nSetFieldImage 4\nWait 999", [](T& t) { t.Sky(); },
            [](T& t, P) { EXPECT_EQ(t.owner->skySprite.texture, t.owner->skyTextures[2]); } },
        { "SetSceneMode", u8"SetSceneMode 3\nWait 999", Nothing,
            [](T& t, P) {
                // 3 is stored as 1: the operand counts as on or off.
                EXPECT_EQ(t.owner->sceneMode, 1);
                // Entering the mode sends the status window away, and leaving it, in the next
                // case, brings the window back.
                EXPECT_EQ(t.owner->statusWindow.state, cStatusWindow::kSlideOutRequested);
            } },
        { "SetSceneMode", u8"SetSceneMode 0\nWait 999", [](T& t) { t.owner->sceneMode = 1; },
            [](T& t, P) {
                EXPECT_EQ(t.owner->sceneMode, 0);
                EXPECT_EQ(t.owner->statusWindow.state, cStatusWindow::kSlideInRequested);
            } },
        { "ShowMessageWindow", u8"ShowMessageWindow 1\nWait 999", Nothing,
            [](T& t, P p) {
                EXPECT_TRUE(p->messageWindow.visible);
                EXPECT_EQ(p->messageWindow.state, cMessageWindow::kSlideInRequested);
                // Enough frames for the slide-in to finish, after which the window must be idle
                // and not ask again.
                t.Frames(17);
                EXPECT_EQ(p->messageWindow.state, cMessageWindow::kIdle);
            } },
        { "ShowMessageWindow", u8"ShowMessageWindow 1\nShowMessageWindow 0\nShowMessageWindow 0\nWait 999",
            Nothing,
            [](T&, P p) {
                EXPECT_FALSE(p->messageWindow.visible);
                // The second hide finds the window already hidden and must not disturb the slide
                // that is pending.
                EXPECT_EQ(p->messageWindow.state, cMessageWindow::kSlideOutRequested);
            } },
        { "UnlockQuest", u8"UnlockQuest 5\nUnlockQuest 100\nUnlockQuest -1\nWait 999", Nothing,
            [](T& t, P) {
                EXPECT_EQ(t.Progress().data.quests[5].unlocked, 1);
                // The last quest of the table. Quest numbers run from 0 to 99, so 100 and -1 must
                // change nothing.
                EXPECT_EQ(t.Progress().data.quests[99].unlocked, 0);
            } },
        { "FindFreeFlagA", u8"FindFreeFlagA 2 %1\nFindFreeFlagA 10 %2\nWait 999",
            [](T& t) {
                // A value other than -1, so the result for row 10 is seen to be written and not
                // just left over.
                t.Player()->variables[2] = 5;
                t.Progress().data.flagTableA[2][0] = 1;
            },
            [](T& t, P p) {
                // Flag 0 of row 2 is taken and no other may be used at this stage, so there is
                // none free: -1.
                EXPECT_EQ(t.Var(p, 1), -1) << "at stage 0 only flag 0 takes part";
                EXPECT_EQ(t.Var(p, 2), -1);
            } },
        { "SetFlagsA", u8"SetFlagsA 3\nWait 999",
            [](T& t) {
                // Four cleared quests raise the stage from 0 to 1, which lets more flags of a row
                // take part.
                for (int q = 0; q < 4; ++q)
                    t.Progress().data.quests[q].clearCount = 1;
            },
            [](T& t, P) {
                const auto& row = t.Progress().data.flagTableA[3];
                // Adds up the row because which two of the three flags are set is left open.
                EXPECT_EQ(row[0] + row[1] + row[2], 2) << "stage 1: two flags";
            } },
        { "FindFreeFlagB", u8"FindFreeFlagB 1 %1\nWait 999",
            [](T& t) { t.Progress().data.flagTableB[1][0] = 1; },
            [](T& t, P p) { EXPECT_EQ(t.Var(p, 1), 1); } },
        { "SetNextFlagB", u8"SetNextFlagB 1\nSetNextFlagB 1\nWait 999", Nothing,
            [](T& t, P) {
                // The first call takes flag 0 and the second flag 1, so flag 2 must still be
                // clear.
                EXPECT_EQ(t.Progress().data.flagTableB[1][1], 1);
                EXPECT_EQ(t.Progress().data.flagTableB[1][2], 0);
            } },
        { "GetGold", u8"GetGold %7\nWait 999", [](T& t) { t.Progress().status.gold = 1234; },
            [](T& t, P p) { EXPECT_EQ(t.Var(p, 7), 1234); } },
        { "AddGold", u8"AddGold 500\nWait 999", [](T& t) { t.Progress().status.gold = 999799; },
            [](T& t, P) { EXPECT_EQ(t.Progress().status.gold, 999999); } },
        { "AddGold", u8"AddGold -200\nWait 999", Nothing,
            [](T& t, P) { EXPECT_EQ(t.Progress().status.gold, -100); } },
        { "SubGold", u8"SubGold 300\nWait 999", Nothing,
            [](T& t, P) { EXPECT_EQ(t.Progress().status.gold, -200); } },
        { "SubGold", u8"SubGold %1\nWait 999", [](T& t) { t.Player()->variables[1] = kLeast; },
            [](T& t, P) { EXPECT_EQ(t.Progress().status.gold, 999999) << "no wrap past the cap"; } },
        { "SetSceneFlagA", u8"SetSceneFlagA\nWait 999", Nothing,
            [](T& t, P) { EXPECT_EQ(t.owner->quitToTitle, 1); } },
        { "GetSceneFlagB", u8"GetSceneFlagB %1\nWait 999", [](T& t) { t.owner->scriptFlag = 1; },
            [](T& t, P p) { EXPECT_EQ(t.Var(p, 1), 1); } },
        { "SetSceneFlagB", u8"SetSceneFlagB 9\nWait 999", Nothing,
            [](T& t, P) { EXPECT_EQ(t.owner->scriptFlag, 1); } },
        { "GetQuestClearCount", u8"GetQuestClearCount 7 %1\nGetQuestClearCount 100 %2\nWait 999",
            [](T& t) {
                t.Progress().data.quests[7].clearCount = 3;
                // A marker value: a quest number outside the table must leave the variable as it
                // was.
                t.Player()->variables[2] = 8;
            },
            [](T& t, P p) {
                EXPECT_EQ(t.Var(p, 1), 3);
                EXPECT_EQ(t.Var(p, 2), 8) << "unchanged for a quest outside the table";
            } },
        { "GetCounter", u8"GetCounter 3 %1\nWait 999", Nothing,
            [](T& t, P p) {
                // There are counters 0 to 2, and asking for number 3 gives -1.
                EXPECT_EQ(t.Var(p, 1), -1);
                // The result is also kept in the player, where GetChoice and GetPrice pick it up
                // afterwards.
                EXPECT_EQ(p->choiceValue, -1);
            } },
        { "IncCounter", u8"IncCounter 2\nIncCounter 2\nIncCounter 3\nIncCounter -1\nWait 999", Nothing,
            [](T& t, P) { EXPECT_EQ(t.Progress().data.equipmentLevels[2], 2); } },
        { "GetPrice", u8"GetCounter 0 %1\nGetPrice %2\nGetCounter 3 %1\nGetPrice %3\nWait 999",
            [](T& t) { t.Progress().data.equipmentLevels[0] = 3; },
            [](T& t, P p) {
                // GetPrice has no operand for the level: it prices the last counter read. Counter
                // 0 holds 3, which costs 5000.
                EXPECT_EQ(t.Var(p, 2), 5000);
                // The second GetCounter left -1 behind, and a level outside the price table costs
                // 0.
                EXPECT_EQ(t.Var(p, 3), 0) << "no price outside the table";
            } },
        { "PlayBgm", u8"PlayBgm 0 30\nPlayBgm 32 30\nWait 999", Nothing,
            [](T& t, P) {
                // Row 32 does not exist, so the second command must leave the music of row 0
                // playing.
                EXPECT_NE(t.PlayingBgm(g_bgmFileTable[0]), nullptr);
                EXPECT_NE(GetSoundManager().CurrentBgm(), -1);
            } },
        { "FadeOutBgm", u8"PlayBgm 1 30\nFadeOutBgm 10\nWait 999", Nothing,
            [](T&, P) { EXPECT_EQ(GetSoundManager().CurrentBgm(), -1); } },
        { "StopBgm", u8"PlayBgm 1 30\nStopBgm\nWait 999", Nothing,
            [](T&, P) { EXPECT_EQ(GetSoundManager().CurrentBgm(), -1); } },
        { "PlaySe", u8"PlaySe 3\nPlaySe 22\nPlaySe -1\nWait 999", Nothing,
            [](T& t, P) {
                EXPECT_EQ(t.SeCount(g_seFileTable[3]), 1);
                // Counts the sounds over the whole table, so a wrong row played by 22 or -1 would
                // be caught whatever its name.
                int played = 0;
                for (const std::string& name :
                    std::set<std::string>(std::begin(g_seFileTable), std::end(g_seFileTable)))
                    played += t.SeCount(name.c_str());
                EXPECT_EQ(played, 1) << "rows 22 and -1 play nothing";
            } },
    };
}

// Runs one row of the table. The order is fixed: load the scripts, make the player, prepare, run
// one frame, check.
TEST_P(CommandTest, HasItsEffect)
{
    const CommandCase& c = GetParam();
    // "next" is there for the chaining cases and does no harm in the others, which do not name it.
    Scripts({ { "t", c.script }, { "next", u8"Assign %0 = 42\nWait 999" } });
    Run("t");
    c.before(*this);
    Frame();
    // The player is looked up again after the frame and is null if the script ended it.
    c.check(*this, Player());
}

std::string CaseName(const ::testing::TestParamInfo<CommandCase>& info)
{
    // The index keeps the names apart, as gtest wants them unique and several commands have more
    // than one case.
    return std::to_string(info.index) + "_" + info.param.command;
}

INSTANTIATE_TEST_SUITE_P(EveryWiredCommand, CommandTest, ::testing::ValuesIn(Cases()), CaseName);

// Guards the table above: a command added to the opcode table without a case here, or a place
// among the field's commands, fails this test.
TEST(CommandTable, EveryCommandNotOfTheFieldHasACase)
{
    std::set<std::string> covered;
    // Only the names are used; building the cases runs none of their lambdas.
    for (const CommandCase& c : Cases())
        covered.insert(c.command);
    for (const script::OpcodeInfo& info : script::kOpcodeTable) {
        const std::string name(info.name);
        // Skips opcodes without a name, as a script in text form cannot call them, and those
        // tested on the field scene.
        if (!name.empty() && !FieldSceneCommands().count(name)) {
            // EXPECT and not ASSERT, so that one run lists all the commands still missing.
            EXPECT_TRUE(covered.count(name)) << name << " has no case";
        }
    }
}

} // namespace
