/*
 * Runs each scene as a task: the scene pointer lives in the task's work area, so a callback finds
 * it again on its next call and builds a scene only when the pointer is null. The callbacks differ
 * just in scene type and build function.
 */
#include "scenes/scene_tasks.h"

#include "core/system_context.h"
#include "platform/os/window.h"
#include "scenes/game_scene.h"
#include "scenes/logo_scene.h"
#include "scenes/quit_scene.h"
#include "scenes/title_scene.h"
#include "sound/sound_manager.h"

namespace {

// One call of a scene task whose scene is already in the work area, or is built here.
template <class Scene> std::uint8_t StepSceneTask(TaskRecord* record, Scene* (*build)())
{
    auto* scene = static_cast<Scene*>(GetTaskScene(record));
    if (!scene) {
        scene = build();
        SetTaskScene(record, scene);
    }
    // Update runs first, so a scene still gets its step in the frame its quit request is noticed.
    if (!scene->Update() && GetTaskQuitRequest(record) == 0)
        return 0;
    // The pointer is cleared before the delete, so the work area holds no pointer to a destroyed
    // scene; the task goes last because its record is needed until here.
    SetTaskScene(record, nullptr);
    delete scene;
    DeleteTask(record);
    return 0;
}

template <class Scene> Scene* BuildScene()
{
    return new Scene();
}

cQuitScene* BuildQuitScene()
{
    StopBgm();
    plat::DestroyWindow(GetSystemContext().window);
    return new cQuitScene();
}

} // namespace

std::uint8_t LogoTask(TaskRecord* record)
{
    return StepSceneTask<cLogoScene>(record, BuildScene<cLogoScene>);
}

std::uint8_t TitleTask(TaskRecord* record)
{
    return StepSceneTask<cTitleScene>(record, BuildScene<cTitleScene>);
}

std::uint8_t GameTask(TaskRecord* record)
{
    return StepSceneTask<cGameScene>(record, BuildScene<cGameScene>);
}

std::uint8_t QuitTask(TaskRecord* record)
{
    return StepSceneTask<cQuitScene>(record, BuildQuitScene);
}

void HandOverToNextTask(TaskCallback& next)
{
    if (next)
        StartSceneTask(next);
    next = nullptr;
}
