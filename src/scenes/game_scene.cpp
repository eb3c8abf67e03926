#include "scenes/game_scene.h"

#include "scenes/scene_fade.h"
#include "scenes/scene_tasks.h"

cGameScene::cGameScene()
{
    StartFadeFromBlack();
    // The field scene is set up here and starts the script "start" in its slot 0.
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
        // The field scene runs here; its quit-to-title flag sets the logo task as the next
        // task and state 4.
        break;
    case 4:
        state = 5;
        break;
    default:
        break;
    }
    return state > 4;
}
