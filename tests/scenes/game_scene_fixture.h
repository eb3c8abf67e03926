#pragma once

#include "core/task.h"
#include "scenes/game_scene.h"
#include "scenes/scene_tasks.h"
#include "scripting/script_fixture.h"
#include "world/effect_list.h"

// The game task as the title starts it, over the scripts' archive: the test gives the script
// "start" (and any other) through Scripts, then StartGame. The field scene then runs frame by
// frame through the program's own system update.
namespace scenetest {

class GameSceneFixture : public scripttest::ScriptArchiveFixture {
protected:
    void TearDown() override
    {
        ShutdownTasks();
        GetEffectList().Clear();
        ScriptArchiveFixture::TearDown();
    }

    // The game task in slot 0: its first frame builds the game scene (the field scene set up,
    // "start" in slot 0), the second is the field scene's first update.
    void StartGame()
    {
        game_ = CreateTask(0, GameTask);
        Frame();
        Frame();
    }

    // Frames without keys until `done` holds, at most `limit`; whether it holds.
    template <class Predicate> bool Until(Predicate done, int limit = 600)
    {
        for (int n = 0; n < limit && !done(); ++n)
            Frame();
        return done();
    }

    cGameScene* Game() const { return static_cast<cGameScene*>(GetTaskScene(game_)); }
    cFieldScene& Scene() const { return Game()->fieldScene; }
    cScenarioPlayer* Script(int slot = 0) const { return Scene().scripts.slots[slot].get(); }
    int Var(int index, int slot = 0) const
    {
        const cScenarioPlayer* p = Script(slot);
        return p ? p->variables[index] : -999;
    }

private:
    TaskRecord* game_ = nullptr;
};

} // namespace scenetest
