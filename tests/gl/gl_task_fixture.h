#pragma once

#include "../scenes/title_fixture.h"
#include "app/frame_loop.h"
#include "core/system_context.h"
#include "core/task.h"
#include "gl_scene_fixture.h"
#include "graphics/texture_manager.h"
#include "platform/os/crt_random.h"
#include "ui/fade_overlay.h"

#include <initializer_list>

namespace gltest {

// Scene tasks on GL: once the device is open, StartTasks links it into the system context
// with the virtual screen, sets the fade overlay up, seeds the run-time generator and makes
// the task pool, as start-up does; Step is one frame of the program's system update.
class GlTaskScene : public GlScene {
protected:
    void StartTasks()
    {
        GetTextureManager().ResetHandles();
        GetSystemContext().graphics = &gm();
        GetSystemContext().screenWidth = 1280;
        GetSystemContext().screenHeight = 720;
        GetFadeOverlay().Setup();
        plat::CrtSrand(7);
        InitTasks();
    }

    void TearDown() override
    {
        if (GetTaskPool())
            ShutdownTasks();
        GetFadeOverlay().sprite.Release();
        GetSystemContext().graphics = nullptr;
        scenetest::HoldKeys({});
        GlScene::TearDown();
    }

    // One frame of the system update, which runs the tasks, with these keys down.
    void Step(std::initializer_list<int> keys = {})
    {
        UpdateSystem(scenetest::KeysDown(keys), plat::input::MouseState {}, plat::input::JoystickState {});
    }
};

} // namespace gltest
