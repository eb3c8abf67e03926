/*
 * Steps the title's menu as a state machine: menuState picks the one handler that runs in a frame,
 * and the handlers choose the next state themselves. The way in is prompt, entries, cursors,
 * browsing. From there an entry leads to the fade out, the save/load screen or the quit question,
 * and the latter two either return to browsing or join the fade. Whoever enters state 5 has
 * already started the screen fade and set nextTask, and the last handler passes control back by
 * setting the scene's own state.
 */
#include "core/system_context.h"
#include "scenes/save_load.h"
#include "scenes/scene_fade.h"
#include "scenes/scene_layout.h"
#include "scenes/scene_tasks.h"
#include "scenes/screen_parts.h"
#include "scenes/title_scene.h"
#include "scenes/yes_no_question.h"
#include "sound/sound_manager.h"
#include "ui/anm_scripts.h"
#include "ui/system_message.h"

namespace {

constexpr const char kQuitQuestion[] = "ゲームを終了しますか？";
constexpr int kEntriesBelowCentre = 100;
constexpr int kEntrySpacing = 60;
constexpr std::int32_t kMusicFadeTicks = 30;
constexpr float kCursorAOffset[2] = { -70.0f, 40.0f };
constexpr float kCursorBOffset[2] = { -70.0f, 0.0f };

} // namespace

void cTitleScene::UpdateMenu()
{
    switch (menuState) {
    case 0:
        WaitForStart();
        break;
    case 1:
        ShowEntries();
        break;
    case 2:
        ShowCursors();
        break;
    case 3:
        Browse();
        break;
    case 4:
        ActOnEntry();
        break;
    case 5:
        FadeOutMusic();
        break;
    case 6:
        WaitForFadeOut();
        break;
    case 7:
        Load();
        break;
    case 8:
        AskQuit();
        break;
    case 9:
        WaitForQuestionClosed();
        break;
    default:
        break;
    }
    // The layers step after the handler, so a script or slide started in this frame gets its first
    // step in the same call.
    for (cCharLayer& layer : layers)
        layer.StepFrame();
}

void cTitleScene::WaitForStart()
{
    if (!IsZTriggered())
        return;
    PlaySe(kConfirmSe);
    layers[kPromptLayer].SetScript(AnmBlinkOut);
    menuState = 1;
}

// The entries slide 50 pixels to the right into place while fading in.
void cTitleScene::ShowEntries()
{
    if (layers[kPromptLayer].IsAnimating())
        return;
    menuState = 2;
    // At a screen height of 720 the entries stand at y 460, 520 and 580.
    const int top = GetSystemContext().screenHeight / 2 + kEntriesBelowCentre;
    for (int entry = 0; entry < entryCount; ++entry) {
        cCharLayer& layer = EntryLayer(entry);
        const float x = static_cast<float>(CentredX(TextureWidth(layerTextures[kFirstEntryLayer + entry])));
        const float y = static_cast<float>(top + kEntrySpacing * entry);
        layer.SlideInTo(x, y);
    }
}

void cTitleScene::ShowCursors()
{
    // The entries start sliding in the same frame, so the first one stands for the others.
    if (EntryLayer(kNewGame).busy)
        return;
    cCharLayer& a = layers[kCursorALayer];
    cCharLayer& b = layers[kCursorBLayer];
    a.offset[0] = kCursorAOffset[0];
    a.offset[1] = kCursorAOffset[1];
    b.offset[0] = kCursorBOffset[0];
    b.offset[1] = kCursorBOffset[1];
    const cCharLayer& selected = EntryLayer(cursor);
    const float y = static_cast<float>(static_cast<int>(selected.position[1]));
    for (cCharLayer* layer : { &a, &b }) {
        layer->SetPosition(selected.position[0], y);
        layer->Show();
    }
    a.SetScript(AnmPulse128);
    ColorEntries();
    menuState = 3;
}

// Z is taken only when cursor B was at rest in the previous frame's step.
void cTitleScene::Browse()
{
    if (IsUpRepeated())
        MoveCursor(-1);
    else if (IsDownRepeated())
        MoveCursor(+1);
    if (layers[kCursorBLayer].busy || !IsZTriggered())
        return;
    PlaySe(kConfirmSe);
    EntryLayer(cursor).SetScript(AnmBlink);
    menuState = 4;
}

void cTitleScene::MoveCursor(int step)
{
    const std::int32_t before = cursor;
    // Adding entryCount keeps the remainder from going negative: from entry 0 a step of -1 gives
    // (0 - 1 + 3) % 3 = 2, and from entry 2 a step of +1 wraps to 0.
    cursor = (cursor + step + entryCount) % entryCount;
    if (cursor != before)
        PlaySe(kCursorSe);
    const cCharLayer& selected = EntryLayer(cursor);
    layers[kCursorALayer].MoveTo(selected.position[0], selected.position[1], kGlideFrames);
    layers[kCursorBLayer].MoveTo(selected.position[0], selected.position[1], kGlideFrames);
    ColorEntries();
}

void cTitleScene::ActOnEntry()
{
    if (EntryLayer(cursor).IsAnimating())
        return;
    switch (cursor) {
    case kNewGame:
        StartFadeToBlack();
        nextTask = GameTask;
        menuState = 5;
        break;
    case kLoad:
        menuState = 7;
        break;
    default:
        // Opened here, once, because state 8 runs every frame until the answer comes.
        OpenQuestion(kQuitQuestion);
        menuState = 8;
        break;
    }
}

void cTitleScene::FadeOutMusic()
{
    FadeOutBgm(kMusicFadeTicks);
    menuState = 6;
}

void cTitleScene::WaitForFadeOut()
{
    // This sets the scene's state, not menuState; Update then no longer calls the menu and reports
    // the end on its next call.
    if (IsFadeIdle())
        state = 4;
}

// The save/load screen in load mode; after a load the title fades out to the game, else it
// browses on with the same cursor.
void cTitleScene::Load()
{
    // menuStep makes the first call build the screen and the later ones run it.
    if (menuStep == 0) {
        saveLoad = new cSaveLoad();
        saveLoad->mode = cSaveLoad::kLoadMode;
        saveLoad->Init();
        menuStep = 1;
        return;
    }
    if (!saveLoad->Update())
        return;
    if (saveLoad->loaded == 0) {
        menuState = 3;
    } else {
        StartFadeToBlack();
        nextTask = GameTask;
        menuState = 5;
    }
    // AskQuit uses the same menuStep, so it must be back at 0, or the next question would call
    // Update on a menu that was never made.
    menuStep = 0;
    DeleteSaveLoad(saveLoad);
    saveLoad = nullptr;
}

// Yes fades out to the quit task with the question still on screen; no closes it.
void cTitleScene::AskQuit()
{
    // The step and the menu live in the scene, so its destructor can delete a menu that is still
    // open.
    const std::int32_t answer = AnswerYesNo(menuStep, questionMenu);
    if (answer < 0)
        return;
    if (answer == 0) {
        StartFadeToBlack();
        nextTask = QuitTask;
        menuState = 5;
    } else {
        GetSystemMessage()->Close();
        menuState = 9;
    }
}

void cTitleScene::WaitForQuestionClosed()
{
    if (!GetSystemMessage()->IsBusy())
        menuState = 3;
}

void cTitleScene::ColorEntries()
{
    for (int entry = 0; entry < entryCount; ++entry)
        EntryLayer(entry).SetColor(entry == cursor ? kSelectedColor : kUnselectedColor);
}
