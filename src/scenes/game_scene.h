#pragma once

#include "core/task.h"
#include "scenes/field_scene.h"

#include <cstdint>

// The scene of the game task: fades in from black, sets the field scene up with the script
// "start" in its slot 0 and runs it; when a script asks to return to the title it hands over
// to the logo task.
class cGameScene {
public:
    // The field scene set up with "start"; state 2.
    cGameScene();
    // Starts the next task when one is set; the field scene goes after it.
    ~cGameScene();
    cGameScene(const cGameScene&) = delete;
    cGameScene& operator=(const cGameScene&) = delete;

    // 2 -> 3 on the first frame; 3 runs the field scene until it asks to quit to the title;
    // 4 -> 5. True once the state is above 4.
    bool Update();

    cFieldScene fieldScene;
    TaskCallback nextTask = nullptr; // the logo task when the field asks to return to the title
    std::int32_t state = 0;
};
