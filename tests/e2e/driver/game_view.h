#pragma once

#include "platform/d3dx/math.h"

#include <string>
#include <vector>

class cChara;
class cObjItem;
class cFieldScene;
class cQuestSelect;
class cSaveLoad;
class cScenarioPlayer;
class cSelectMenu;
class cTitleScene;

// The game's own state as the whole-game runs read it, through the live objects' public
// fields: the scene of the running scene task, the field scene's scripts and screens, the
// menus, the player and the monsters. Each function looks afresh, so it may be called at any
// frame; null (or empty) when the thing is not there.
namespace e2e {

cTitleScene* Title();
// The title's entries take Up, Down and Z: they are in, and the cursor rests.
bool TitleEntriesTakeKeys();
cFieldScene* Field();
// The field scene's script in slot 0 (the main script) or 1 (a talk).
cScenarioPlayer* Script(int slot);
// The name of the script in the slot, "" when none runs.
std::string ScriptName(int slot);

// The yes/no or choice menu that takes the keys now: the title's questions, a script's
// choice or question, the board's and the save screen's questions, the retry question.
cSelectMenu* OpenMenu();
// The menu has come in and waits for its first key, or its cursor rests on an entry.
bool MenuTakesKeys(const cSelectMenu& menu);
// A script's message is typed out and waits for the confirm key, or a script's system
// message waits for it.
bool MessageWaitsForZ();

// The quest board that a talk opened.
cQuestSelect* Board();
// The save/load screen: the title's (load mode) or a talk's (save mode).
cSaveLoad* SaveScreen();
// The board or the save screen rests on its page, ready for Up, Down, Left, Right, Z or X.
bool BoardBrowsing();
bool SaveScreenBrowsing();

// The modification time of the slot's file (1 to 50) as text, "-" when there is none.
std::string SlotStamp(int slot);

// The first villager whose talk script is `name`.
cChara* CharaWithTalkScript(const char* name);
// The character the player would talk to with Z (the game's own test).
cChara* CharaInFront();
// In a quest, the characters but the player that are neither dying nor dead.
std::vector<cChara*> LiveMonsters();

// The nearest of them to the player.
const cChara* NearestMonster();
// The nearest coin on the floor of the field (one that still flies is left to land); null
// without one.
const cObjItem* NearestCoin();

// Flat distance from the player to a character or a point; a large number without a player.
float DistanceToPlayer(const cChara& chara);
float FlatDistance(const dx::Vec4& a, const dx::Vec4& b);
// The heading (yaw) from the player toward a point; 0 without a player.
float HeadingFromPlayer(const dx::Vec4& point);
// The character is in one of the player's swings (or a monster's swing).
bool SwingsNow(const cChara& chara);
// The player's heading differs from the heading toward the character by at most `tolerance`.
bool PlayerFaces(const cChara& chara, float tolerance);

// What the game's caches hold now: the field's models, the named textures, the Ogg sources
// and their idle clones.
struct CacheCounts {
    long models = 0;
    long textures = 0;
    long oggSources = 0;
    long idleClones = 0;
};
CacheCounts CachedContent();

// One line of where the game stands, for failure messages.
std::string Describe();
// The scene, the quest flow's state, town or quest, the main script and the talk: what
// changes as the play makes its way.
std::string Whereabouts();

} // namespace e2e
