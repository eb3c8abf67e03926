#pragma once

#include "world/chara.h"

// A placed map model: a character that only shows its model. It has no action state, AI,
// physics or motion logic of its own; the field tests characters against its whole-file mesh.
class cMap : public cChara {
public:
    // The model update alone, on the character's device.
    void Update() override;
};
