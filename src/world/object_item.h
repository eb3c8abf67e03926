#pragma once

#include "graphics/collision_volumes.h"
#include "graphics/obj3d.h"
#include "graphics/ordering_table.h"
#include "platform/d3dx/math.h"
#include "platform/gpu/device.h"
#include "world/object_list.h"

#include <cstdint>

// A coin a monster drops: thrown up from its feet, it falls back until the floor pass lands
// it, and adds its amount to the player's gold when picked up. The coin itself is never
// drawn; its picture and its pick-up sphere register themselves. Its position is its base
// point; both sit at the position raised by the height (5).
class cObjItem : public cOt, public cBase {
public:
    cObjItem() = default;
    cObjItem(const cObjItem&) = delete;
    cObjItem& operator=(const cObjItem&) = delete;

    // Sets up the picture and the sphere on the device and throws the coin: velocity x and z
    // from -0.5 to 0.5, y from 4 to 5 (drawn in that order), falling by 0.3 a frame.
    void Launch(std::int32_t coinAmount, gpu::Device* launchDevice);
    // One frame: the flight while flying, then the sphere and the picture follow.
    void Update();
    // The amount goes to the player's gold (at most 999999), with the power-up effect and the
    // gold pop-up at the player.
    void Pickup();

    cObj3D picture;
    cSphere pickupSphere;
    gpu::Device* device = nullptr;
    std::uint32_t flightTime = 0; // millisecond clock at the launch; 0 once landed
    dx::Vec4 flightVelocity { 0, 0, 0, 1 }; // units per frame
    dx::Vec4 acceleration { 0, 0, 0, 1 };
    std::int32_t amount = 0;
};

// Where new coins go: the item list of the current field, none until the field scene points
// it there. One instance, built on first use.
class ItemDropper {
public:
    void SetItemList(ObjectList* list) { itemList_ = list; }
    ObjectList* ItemList() const { return itemList_; }
    // A launched coin worth `amount` at the position, appended to the item list as
    // {coin, type 1, model index 0, table choice 0}; nothing (the gold is lost) without a list.
    void DropItem(std::int32_t amount, const dx::Vec4& position);

private:
    ObjectList* itemList_ = nullptr;
};

ItemDropper& GetItemDropper();

// ItemDropper::DropItem on the one holder.
void SpawnItem(std::int32_t amount, const dx::Vec4& position);
