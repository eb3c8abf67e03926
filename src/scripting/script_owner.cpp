#include "scripting/script_owner.h"

#include "world/progress_record.h"

cScriptOwner::cScriptOwner()
    : statusWindow(GetProgressRecord().status)
    , scripts(this)
{
}

// The players go first: nothing of the scene may outlive the scripts that use it.
cScriptOwner::~cScriptOwner()
{
    DestroyScenarioPlayers(scripts);
}
