#pragma once

#include "world/object_list.h"

#include <cstdint>

class cChara;
class cPlayer;

// The per-frame steps of a field's object lists, in the order cField::Update runs them. The
// map and character lists hold characters (cMap, cPlayer, cChara), the sphere list trigger
// spheres and the item list coins. The passes are plain loops over the lists.

// Every object's update; a character of type 2 that has just died (state 15) raises the kill
// count and then, when it is a target, lowers the remaining-target count and is gone for good
// (hidden, state 16), or else starts its respawn.
void UpdateObjectList(ObjectList& list);

// Walls and floors: each character's three rays (ahead, and 45 degrees to either side) against
// each map's mesh push it out along the face normal (x and z) when a face lies within its
// reach; a falling character lands on a floor within its height below its centre.
void CheckCharaVsMaps(ObjectList& maps, ObjectList& charas);

// Each character is pushed out of every other living one along x and z, by the overlap of
// their half-radius spheres (sphere 5).
void CheckCharaVsCharas(ObjectList& charas);

// The first character against every other, both ways: a swinging weapon's box, or a live
// attack sphere, reaching the target's body sphere (sphere 2) hits it.
void CheckAttackHits(ObjectList& charas);

// With a player, each trigger sphere's hit byte tells whether the player's sphere 1 touches it.
void CheckSphereHits(const cPlayer* player, ObjectList& spheres);

// Each falling coin lands on a map floor less than its height (5) below its base point. A coin
// whose fall this frame took it from above that window to below the floor lands on the floor
// it crossed.
void CheckGroundHeight(ObjectList& maps, ObjectList& items);

// With a player, every coin its sphere 1 touches is picked up (its gold and effects), removed
// from the list and deleted; the others have their hit byte cleared.
void CheckItemPickup(const cPlayer* player, ObjectList& items);

// The first character of the list, other than `from`, whose full-radius sphere (sphere 4) the
// line from `from`'s centre along its facing crosses less than 10 away (ahead or behind); null
// when there is none. The list holds characters.
cChara* FindFirstRayHit(const cChara& from, const ObjectList& charas);
