/*
 * Creates the coins, moves them and pays them out. SpawnItem goes through the single ItemDropper,
 * which builds a coin, sets its position, launches it and hands it to the item list. Update then
 * moves it for as long as flightTime is not 0, and Pickup adds its amount to the gold in the
 * progress record.
 */
#include "world/object_item.h"

#include "core/system_context.h"
#include "graphics/graphics_manager.h"
#include "graphics/texture_manager.h"
#include "platform/os/clock.h"
#include "platform/os/crt_random.h"
#include "world/effect_list.h"
#include "world/progress_record.h"

namespace {

constexpr float kCoinHeight = 5.0f;
constexpr float kCoinFall = -0.3f;
constexpr float kGoldPopupRise = 10.0f;

// A fresh draw of the run-time generator, 0 to 1, plus the offset.
float Draw01Plus(double offset)
{
    return static_cast<float>(plat::CrtRand() / 32767.0 + offset);
}

} // namespace

void cObjItem::Launch(std::int32_t coinAmount, gpu::Device* launchDevice)
{
    device = launchDevice;
    TextureHandle* texture = GetTextureManager().Load("sys/coin.png");
    picture.Create(device);
    picture.SetTexture(texture);
    picture.flags |= kDrawnFlag;
    picture.scale = { 0.1f, 0.1f, 1, 1 };
    height = kCoinHeight;
    pickupSphere.Create(kCoinHeight, device);
    // Doubles as the flag that keeps Update moving the coin.
    flightTime = plat::TimeGetTime();
    flightVelocity.x = Draw01Plus(-0.5);
    flightVelocity.y = Draw01Plus(4.0);
    flightVelocity.z = Draw01Plus(-0.5);
    acceleration.y = kCoinFall;
    amount = coinAmount;
}

void cObjItem::Update()
{
    if (flightTime) {
        // Velocity changes before position. A coin thrown up at 4.5 loses 0.3 a frame, so it peaks
        // after about 15 frames, some 31.5 above its start.
        flightVelocity.x += acceleration.x;
        flightVelocity.y += acceleration.y;
        flightVelocity.z += acceleration.z;
        position.x += flightVelocity.x;
        position.y += flightVelocity.y;
        position.z += flightVelocity.z;
    }
    const dx::Vec4 raised { position.x, position.y + height, position.z, position.w };
    pickupSphere.position = raised;
    pickupSphere.UpdateWorld();
    picture.position = raised;
    picture.Update();
}

void cObjItem::Pickup()
{
    PlayerStatus& status = GetProgressRecord().status;
    status.gold = GoldAfterAdding(status.gold, amount);
    SpawnEffect(kEffectPowerUp, status.liveCentre);
    // A copy, so raising the pop-up leaves the player's stored centre alone.
    dx::Vec4 popup = status.liveCentre;
    popup.y += kGoldPopupRise;
    GetEffectList().Spawn(kEffectGoldText, amount, popup);
}

void ItemDropper::DropItem(std::int32_t amount, const dx::Vec4& position)
{
    if (!itemList_)
        return;
    auto* coin = new cObjItem;
    coin->position = position;
    const SystemContext& context = GetSystemContext();
    coin->Launch(amount, context.graphics ? context.graphics->device : nullptr);
    // From here the list owns the coin, and ClearItemList deletes it through its type.
    itemList_->push_back({ coin, kObjectPlayerOrCoin, 0, 0 });
}

ItemDropper& GetItemDropper()
{
    static ItemDropper dropper;
    return dropper;
}

void SpawnItem(std::int32_t amount, const dx::Vec4& position)
{
    GetItemDropper().DropItem(amount, position);
}
