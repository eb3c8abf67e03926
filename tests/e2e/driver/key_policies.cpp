#include "key_policies.h"

#include "game_view.h"
#include "graphics/camera.h"
#include "platform/input/key_codes.h"
#include "scenes/field_scene.h"
#include "scenes/quest_select.h"
#include "scenes/save_load.h"
#include "scenes/title_scene.h"
#include "ui/select_menu.h"
#include "world/geometry.h"
#include "world/player.h"

#include <algorithm>
#include <cmath>

namespace e2e {
namespace {

using namespace plat::input;

constexpr float kEighthTurn = kPi / 4.0f;
// Up walks toward heading pi (+z) in town; the arrows of index k (Up, Up+Right, Right, ...)
// clockwise from it by k eighths of a turn.
constexpr float kUpHeading = kPi;
constexpr int kArrowRing[8][2] = {
    { kKeyUp, 0 },
    { kKeyUp, kKeyRight },
    { kKeyRight, 0 },
    { kKeyDown, kKeyRight },
    { kKeyDown, 0 },
    { kKeyDown, kKeyLeft },
    { kKeyLeft, 0 },
    { kKeyUp, kKeyLeft },
};

// A walker that has moved less than this in kStuckFrames frames goes round.
constexpr float kStuckDistance = 4.0f;
constexpr int kStuckFrames = 20;
constexpr int kDetourFrames = 40;

// A swing is started within this flat distance of the monster, facing it within this angle.
constexpr float kSwingReach = 16.0f;
constexpr float kSwingFacing = 0.3f;
// A monster that swings this close is walked away from.
constexpr float kDodgeDistance = 30.0f;
// A retreat bends back toward the player's start by as much as it strays beyond this.
constexpr float kRetreatRange = 200.0f;

// The arrows away from a point, bent back toward where the player came into the stage the
// farther it is from there, so that a retreat does not leave the stage.
Keys AwayFrom(const cChara& player, const dx::Vec4& point)
{
    const dx::Vec4& at = player.position;
    const dx::Vec4& home = player.spawnPosition;
    const float away = std::max(FlatDistance(at, point), 1.0f);
    const float fromHome = FlatDistance(at, home);
    const float pull = std::min(fromHome / kRetreatRange, 2.0f) / std::max(fromHome, 1.0f);
    const dx::Vec4 target { at.x + (at.x - point.x) / away + (home.x - at.x) * pull, at.y,
        at.z + (at.z - point.z) / away + (home.z - at.z) * pull, 1.0f };
    return Walker::ArrowsFor(HeadingToward(at, target).y);
}

// Down to the row, Right to the page, then Z; a key only after a frame with none.
Keys PagedKeys(int wanted, int page, int rowsPerPage, int row, const Keys& previous)
{
    if (page != wanted / rowsPerPage)
        return Tap(kKeyRight, previous);
    if (row != wanted % rowsPerPage)
        return Tap(kKeyDown, previous);
    return Tap(kKeyZ, previous);
}

} // namespace

bool AnyDown(const Keys& keys)
{
    for (std::uint8_t key : keys)
        if (key & kDownBit)
            return true;
    return false;
}

Keys Tap(int code, const Keys& previous)
{
    return AnyDown(previous) ? Keys {} : KeysOf({ code });
}

Keys KeysOf(std::initializer_list<int> codes)
{
    Keys keys {};
    for (int code : codes)
        if (code != 0)
            keys[code] = kDownBit;
    return keys;
}

Keys AnswerKeys(const Keys& previous, bool declineMenus)
{
    if (MessageWaitsForZ())
        return Tap(kKeyZ, previous);
    const cSelectMenu* menu = OpenMenu();
    if (menu && MenuTakesKeys(*menu))
        return Tap(declineMenus ? kKeyX : kKeyZ, previous);
    return {};
}

Keys MenuChooser::Next(const Keys& previous)
{
    const cSelectMenu* menu = OpenMenu();
    if (!menu || !MenuTakesKeys(*menu) || confirmed_)
        return {};
    if (menu->state == cSelectMenu::kReady)
        return Tap(kKeyZ, previous);
    if (menu->chosen < entry_)
        return Tap(kKeyDown, previous);
    if (menu->chosen > entry_)
        return Tap(kKeyUp, previous);
    if (AnyDown(previous))
        return {};
    confirmed_ = menu;
    return KeysOf({ kKeyZ });
}

bool MenuChooser::Chosen() const
{
    // Only compared: the menu may be gone.
    const cSelectMenu* menu = OpenMenu();
    return confirmed_ && (menu != confirmed_ || menu->state != cSelectMenu::kSelect);
}

Keys TitleKeys(int entry, const Keys& previous)
{
    if (!TitleEntriesTakeKeys())
        return {};
    return Tap(Title()->cursor != entry ? kKeyDown : kKeyZ, previous);
}

Keys BoardKeys(int quest, const Keys& previous)
{
    if (!BoardBrowsing())
        return {};
    const cQuestSelect* board = Board();
    return PagedKeys(quest, board->page, board->rowsPerPage, board->row, previous);
}

Keys SaveScreenKeys(int slot, const Keys& previous)
{
    if (!SaveScreenBrowsing())
        return {};
    const cSaveLoad* screen = SaveScreen();
    return PagedKeys(slot - 1, screen->page, screen->rowsPerPage, screen->row, previous);
}

Keys Walker::ArrowsFor(float heading)
{
    const cFieldScene* field = Field();
    if (field && field->inQuest != 0 && field->currentCamera)
        heading -= field->currentCamera->rotation.y;
    const float steps = std::round(WrapAngle(heading - kUpHeading) / kEighthTurn);
    const int k = (static_cast<int>(steps) % 8 + 8) % 8;
    return KeysOf({ kArrowRing[k][0], kArrowRing[k][1] });
}

Keys Walker::Toward(const dx::Vec4& target)
{
    const cFieldScene* field = Field();
    if (!field || !field->player)
        return {};
    const dx::Vec4& at = field->player->position;
    if (++framesSinceCheck_ >= kStuckFrames) {
        if (detourFrames_ == 0 && FlatDistance(at, lastCheck_) < kStuckDistance) {
            detourFrames_ = kDetourFrames;
            ++detours_;
        }
        lastCheck_ = at;
        framesSinceCheck_ = 0;
    }
    float heading = HeadingFromPlayer(target);
    if (detourFrames_ > 0) {
        --detourFrames_;
        // Alternate sides, so that a corner left one way is tried the other way next.
        heading += (detours_ % 2 ? 1.0f : -1.0f) * kPi / 2.0f;
    }
    return ArrowsFor(heading);
}

Keys Fighter::Next(const Keys& previous)
{
    if (MessageWaitsForZ())
        return Tap(kKeyZ, previous);
    const cFieldScene* field = Field();
    if (!field || !field->player)
        return {};
    if (const cSelectMenu* menu = OpenMenu(); menu && MenuTakesKeys(*menu))
        return Tap(kKeyZ, previous);
    if (field->inputLocked)
        return {};
    const cChara* foe = NearestMonster();
    if (!foe)
        return {};
    // Out of the way of a monster that swings close by, unless the player swings itself.
    if (!SwingsNow(*field->player))
        for (const cChara* monster : LiveMonsters())
            if (monster->state == kStateAttack && DistanceToPlayer(*monster) < kDodgeDistance)
                return AwayFrom(*field->player, monster->position);
    if (DistanceToPlayer(*foe) > kSwingReach)
        return walker_.Toward(foe->position);
    if (!PlayerFaces(*foe, kSwingFacing))
        return Walker::ArrowsFor(HeadingFromPlayer(foe->position));
    return Tap(kKeyZ, previous);
}

} // namespace e2e
