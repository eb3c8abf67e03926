/*
 * Runs one frame of the field: every object is moved first, then the contacts are settled in a
 * fixed order. Characters are pushed out of the maps and then apart, attacks and trigger spheres
 * are tested at the corrected positions, and coins land before they can be picked up. The passes
 * change the objects in place and share nothing but the lists, so each one sees what the earlier
 * ones left. Entries are cast by the list they stand in or by their type.
 */
#include "world/field_collision.h"

#include "world/chara.h"
#include "world/field.h"
#include "world/geometry.h"
#include "world/object_item.h"
#include "world/player.h"
#include "world/progress_record.h"

#include <cmath>
#include <optional>
#include <vector>

namespace {

// Straight ahead and 45 degrees to either side, with negative z as forward; PushOutOfWalls turns
// them by the movement heading.
constexpr dx::Vec4 kWallRays[] = { { 0, 0, -1, 1 }, { 1, 0, -1, 1 }, { -1, 0, -1, 1 } };
constexpr dx::Vec4 kDown { 0, -1, 0, 1 };
constexpr float kTalkReach = 10.0f;

// Serves map entries as well as characters, since cMap derives from cChara. It must not be used on
// the sphere or coin lists.
cChara& CharaOf(const ObjectListEntry& entry)
{
    return *static_cast<cChara*>(entry.object);
}

cObjItem& CoinOf(const ObjectListEntry& entry)
{
    return *static_cast<cObjItem*>(entry.object);
}

// A dead monster's bookkeeping, in the frame it died.
void SettleDeath(cChara& chara)
{
    ProgressRecord& record = GetProgressRecord();
    record.killCount += 1;
    if (chara.target) {
        record.remainingTargets -= 1;
        chara.flags &= ~kDrawnFlag;
        // Leaving the dead state keeps the next frame from counting the same death again.
        chara.state = kStateGone;
    } else {
        chara.StartRespawn();
    }
}

// The ray's distance to the map's mesh, when it hits.
std::optional<float> CastRay(const dx::Vec4& origin, const dx::Vec4& direction, const dx::Vec4& rotation,
    const cBase& map, cPlane& plane)
{
    float distance = 0.0f;
    if (!IntersectRayMesh(plane, origin, direction, rotation, map, &distance))
        return std::nullopt;
    return distance;
}

void PushOutOfWalls(cChara& c, const cBase& map)
{
    const float r = c.height;
    dx::Vec4 origin = c.centre;
    cPlane plane;
    for (const dx::Vec4& ray : kWallRays) {
        const std::optional<float> d = CastRay(origin, ray, c.movementHeading, map, plane);
        if (!d)
            continue;
        const float length = std::sqrt(ray.x * ray.x + ray.y * ray.y + ray.z * ray.z);
        // The part of the radius that lies along the ray's forward axis: with r = 10 the straight
        // ray reaches 10 and the slanted ones 10 / 1.414, about 7.07. A wall hit at distance 6
        // then pushes by 4 or by 1.07. The push follows the wall's normal in x and z only, so
        // walls never lift a character.
        const float reach = r * std::fabs(ray.z) / length;
        if (reach > *d && *d > 0.0f) {
            const float push = reach - *d;
            c.position.x += plane.normal.x * push;
            c.position.z += plane.normal.z * push;
            c.UpdateWorldMatrix();
            // The next rays, and the floor ray below, must start from the pushed position, which
            // the matrix update has just brought into the centre.
            origin = c.centre;
            c.wallContact = 1;
        }
    }
    // Only a falling character can land. With the centre at height 12, r = 10 and a floor 8 below,
    // 8 is within the radius and the position is set to 12 - 8 = 4, the height of the floor.
    if (c.GetExtraVelocity().y < 0.0f) {
        const std::optional<float> d = CastRay(origin, kDown, c.rotation, map, plane);
        if (d && r > *d && *d > 0.0f) {
            c.position.y = origin.y - *d;
            c.Land();
            c.UpdateWorldMatrix();
        }
    }
}

// i pushed out of j along x and z; the reference points of the characters' half-radius
// spheres, by list position, are kept as they move (i's is taken again after a push).
void PushApart(ObjectList& charas, std::vector<dx::Vec3>& points, std::size_t i, std::size_t j)
{
    // Only the first character moves, by the whole depth; the second gets its turn when the pair
    // comes up the other way round.
    cChara& a = CharaOf(charas[i]);
    const cChara& b = CharaOf(charas[j]);
    const cSphere& sa = a.spheres[kInnerSphere];
    const cSphere& sb = b.spheres[kInnerSphere];
    // Unregistered spheres meet nothing (IntersectSpheres).
    if (a.dead || b.dead || !sa.registration || !sb.registration
        || !IntersectSpheresAt(points[i], sa.height, points[j], sb.height, nullptr, nullptr))
        return;
    float depth = 0.0f;
    dx::Vec4 direction;
    IntersectSpheresAt(points[i], sa.height, points[j], sb.height, &depth, &direction);
    a.position.x += direction.x * depth;
    a.position.z += direction.z * depth;
    a.UpdateWorldMatrix();
    a.obb.work2 = a.world;
    a.obb.UpdateWorld();
    // Later pairs read this point, so it has to be taken after the matrix update or they would
    // test the old place.
    points[i] = ReferencePoint(sa);
}

void TestAttack(cChara& attacker, cChara& target)
{
    cSphere& body = target.spheres[kBodySphere];
    dx::Vec4 direction;
    if (attacker.weapon && attacker.weapon->obb.enabled
        && IntersectObbSphere(attacker.weapon->obb, body, &direction)) {
        // TakeDamage receives only a direction, so the attacker's status has to be set before it.
        target.SetHitBy(&attacker.status);
        target.TakeDamage(direction);
    }
    float depth = 0.0f;
    if (attacker.spheres[kAttackSphere].enabled
        && IntersectSpheres(attacker.spheres[kAttackSphere], body, &depth, &direction)) {
        target.SetHitBy(&attacker.status);
        // The sphere test gives the direction that would move its first sphere, here the
        // attacker's, out of the other. Turned round in x and z it points the way the target is
        // driven.
        target.TakeDamage({ -direction.x, direction.y, -direction.z, direction.w });
    }
}

// A flight time of 0 marks the coin as landed, which keeps CheckGroundHeight from catching it
// again. A negative drop lifts the coin.
void LandCoin(cObjItem& coin, float drop)
{
    coin.flightTime = 0;
    coin.position.y -= drop;
    coin.Update();
}

// The landing window: a floor of a map less than the coin's height below its base point.
bool LandInWindow(ObjectList& maps, cObjItem& coin)
{
    if (!(coin.flightVelocity.y < 0.0f))
        return false;
    bool landed = false;
    cPlane plane;
    for (const ObjectListEntry& entry : maps) {
        const std::optional<float> d = CastRay(coin.position, kDown, coin.rotation, CharaOf(entry), plane);
        if (d && coin.height > *d && *d > 0.0f) {
            LandCoin(coin, *d);
            landed = true;
        }
    }
    return landed;
}

// A flying coin falls by its velocity each frame and can pass the landing window in one step:
// the nearest floor between where it was and where it is now catches it.
void CatchFallThrough(ObjectList& maps, cObjItem& coin)
{
    const float fall = -coin.flightVelocity.y;
    const dx::Vec4 before { coin.position.x - coin.flightVelocity.x, coin.position.y + fall,
        coin.position.z - coin.flightVelocity.z, coin.position.w };
    std::optional<float> nearest;
    cPlane plane;
    for (const ObjectListEntry& entry : maps) {
        const std::optional<float> d = CastRay(before, kDown, coin.rotation, CharaOf(entry), plane);
        if (d && *d <= fall && (!nearest || *d < *nearest))
            nearest = d;
    }
    // With a fall of 8 from height 5 to -3 and a floor at 0, the ray hits at 5, the drop is -3 -
    // (5 - 5) = -3, and the coin is lifted back to 0.
    if (nearest)
        LandCoin(coin, coin.position.y - (before.y - *nearest));
}

void UpdateVolumes(ObjectList& list)
{
    for (ObjectListEntry& entry : list) {
        if (entry.type == kObjectMapOrSphere)
            static_cast<cSphere*>(entry.object)->UpdateWorld();
        else if (entry.type == kObjectPlayerOrCoin)
            CoinOf(entry).Update();
    }
}

} // namespace

void UpdateObjectList(ObjectList& list)
{
    for (ObjectListEntry& entry : list) {
        if (entry.type < kObjectMapOrSphere || entry.type > kObjectChara)
            continue;
        cChara& chara = CharaOf(entry);
        chara.Update();
        // Only type 2 entries are settled, so the player's death changes neither the kill count
        // nor the targets.
        if (entry.type == kObjectChara && chara.state == kStateDead)
            SettleDeath(chara);
    }
}

void CheckCharaVsMaps(ObjectList& maps, ObjectList& charas)
{
    for (const ObjectListEntry& c : charas)
        for (const ObjectListEntry& m : maps)
            PushOutOfWalls(CharaOf(c), CharaOf(m));
}

// Each pair is tested in both orders, so three characters make six tests, and a push made early in
// the pass counts for the tests after it.
void CheckCharaVsCharas(ObjectList& charas)
{
    std::vector<dx::Vec3> points(charas.size());
    for (std::size_t k = 0; k < charas.size(); ++k)
        points[k] = ReferencePoint(CharaOf(charas[k]).spheres[kInnerSphere]);
    for (std::size_t i = 0; i < charas.size(); ++i)
        for (std::size_t j = 0; j < charas.size(); ++j)
            if (i != j)
                PushApart(charas, points, i, j);
}

// Relies on the player being the first entry of the list. Only pairs with that entry are tested,
// so the other characters cannot hit one another.
void CheckAttackHits(ObjectList& charas)
{
    if (charas.empty())
        return;
    cChara& first = CharaOf(charas.front());
    for (std::size_t j = 1; j < charas.size(); ++j) {
        TestAttack(first, CharaOf(charas[j]));
        TestAttack(CharaOf(charas[j]), first);
    }
}

void CheckSphereHits(const cPlayer* player, ObjectList& spheres)
{
    if (!player)
        return;
    for (ObjectListEntry& entry : spheres) {
        if (entry.type != kObjectMapOrSphere)
            continue;
        auto& trigger = *static_cast<cSphere*>(entry.object);
        // Written afresh each frame, so the flag drops as soon as the player leaves the sphere;
        // without a player it keeps its last value.
        trigger.hitFlag = IntersectSpheres(player->spheres[kTouchSphere], trigger, nullptr, nullptr);
    }
}

void CheckGroundHeight(ObjectList& maps, ObjectList& items)
{
    for (const ObjectListEntry& entry : items) {
        cObjItem& coin = CoinOf(entry);
        // The catch is tried only when the landing window missed and the coin is still in flight
        // and falling, which also makes the fall it works with positive.
        if (!LandInWindow(maps, coin) && coin.flightTime != 0 && coin.flightVelocity.y < 0.0f)
            CatchFallThrough(maps, coin);
    }
}

void CheckItemPickup(const cPlayer* player, ObjectList& items)
{
    if (!player)
        return;
    for (std::size_t i = 0; i < items.size();) {
        cObjItem& coin = CoinOf(items[i]);
        if (!IntersectSpheres(player->spheres[kTouchSphere], coin.pickupSphere, nullptr, nullptr)) {
            coin.pickupSphere.hitFlag = 0;
            ++i;
            continue;
        }
        coin.pickupSphere.hitFlag = 1;
        coin.Pickup();
        // The entry is copied out before the erase so that ClearItemList can delete the coin; the
        // reference is dead after that. The index stays, because the next entry has moved into
        // this place.
        ObjectList picked { items[i] };
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
        ClearItemList(picked);
    }
}

// Returns the first match in list order, not the nearest. The sign of t is ignored, so only its
// size has to be under the reach.
cChara* FindFirstRayHit(const cChara& from, const ObjectList& charas)
{
    for (const ObjectListEntry& entry : charas) {
        cChara& other = CharaOf(entry);
        if (&other == &from)
            continue;
        float t = 0.0f;
        if (IntersectSegmentSphere(other.spheres[kFullSphere], nullptr, &t, from.centre, from.rotation)
            && std::fabs(t) < kTalkReach)
            return &other;
    }
    return nullptr;
}

void cField::Update()
{
    UpdateObjectList(mapList);
    UpdateObjectList(charaList);
    // Coins must move before CheckGroundHeight, which works out where they came from by taking
    // this frame's velocity back off.
    UpdateVolumes(sphereList);
    UpdateVolumes(itemList);
    CheckCharaVsMaps(mapList, charaList);
    CheckCharaVsCharas(charaList);
    CheckAttackHits(charaList);
    CheckSphereHits(player, sphereList);
    CheckGroundHeight(mapList, itemList);
    CheckItemPickup(player, itemList);
}
