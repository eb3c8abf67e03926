#pragma once

#include "core/task.h"

#include <cstdint>

// The scene of the game task: fades in from black and runs the field. The field scene that
// it holds, and the return to the title that the field asks for, come with the field.
class cGameScene {
public:
    // Fades in from black; state 2.
    cGameScene();
    // Starts the next task when one is set.
    ~cGameScene();
    cGameScene(const cGameScene&) = delete;
    cGameScene& operator=(const cGameScene&) = delete;

    // 2 -> 3 on the first frame; 3 runs the field; 4 -> 5. True once the state is above 4.
    bool Update();

    TaskCallback nextTask = nullptr; // the logo task when the field asks to return to the title
    std::int32_t state = 0;
};
