/*
 * Runs the field scene frame by frame; the destructor passes nextTask on, so the next task starts
 * only as this scene is destroyed.
 */
#include "scenes/game_scene.h"

#include "scenes/scene_fade.h"
#include "scenes/scene_tasks.h"

namespace {

constexpr char kFirstScript[] = "start";

} // namespace

cGameScene::cGameScene()
{
    StartFadeFromBlack();
    fieldScene.Init();
    fieldScene.LoadScript(kFirstScript);
    state = 2;
}

cGameScene::~cGameScene()
{
    HandOverToNextTask(nextTask);
}

bool cGameScene::Update()
{
    switch (state) {
    case 2:
        state = 3;
        break;
    case 3:
        if (fieldScene.quitToTitle) {
            // The field gets no further update; the next call moves 4 to 5 and returns true.
            nextTask = LogoTask;
            state = 4;
        } else {
            fieldScene.Update();
        }
        break;
    case 4:
        state = 5;
        break;
    default:
        break;
    }
    return state > 4;
}
