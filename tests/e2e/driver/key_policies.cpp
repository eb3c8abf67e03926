#include "key_policies.h"

#include "game_view.h"
#include "graphics/camera.h"
#include "nav_grid.h"
#include "platform/input/key_codes.h"
#include "scenes/field_scene.h"
#include "scenes/quest_select.h"
#include "scenes/save_load.h"
#include "scenes/title_scene.h"
#include "ui/select_menu.h"
#include "world/geometry.h"
#include "world/object_item.h"
#include "world/player.h"
#include "world/progress_record.h"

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
// A walker heads straight for a point this near; farther off it follows a path, found anew
// every kNewPathFrames frames and whenever the target has moved this far from where it was.
constexpr float kStraightReach = 12.0f;
constexpr int kNewPathFrames = 30;
constexpr float kTargetMoved = 8.0f;
// Of the path's points, the next few are looked at for the one the player stands nearest;
// the walker heads for the one this many beyond it.
constexpr std::size_t kPathLookAhead = 8;
constexpr std::size_t kPathLead = 2;

// A swing is started within this flat distance of the monster, facing it within this angle.
constexpr float kSwingReach = 16.0f;
constexpr float kSwingFacing = 0.45f;
// The combo goes on while the foe stands within this angle of the player's heading.
constexpr float kChainFacing = 0.6f;
// A monster's attack is taken to reach at least this far.
constexpr float kLeastStrikeReach = 30.0f;
// Of a character's height, the radius of its body sphere, which swings hit, and how far its
// attack sphere reaches (its radius and how far ahead it sits); the reach of a sword beyond.
constexpr float kBodySphereShare = 0.7f;
constexpr float kStrikeReachShare = 1.7f;
constexpr float kSwordReach = 8.0f;
// A monster that chases the player at more than this share of its walking speed cannot be
// kept off (it comes as near as it wants while the player backs away).
constexpr float kOutrunShare = 0.7f;
// A hit's spread takes off on average this share of the attack beyond the defence; a critical
// roll has this many outcomes.
constexpr float kSpreadShare = 0.9f;
constexpr float kCriticalOutcomes = 101.0f;
// The special attack costs the skill level and this much SP; levels above the cap count as it.
constexpr std::int32_t kSpecialCostBase = 2;
constexpr std::int32_t kEquipmentCap = 10;
// A coin nearer than the foe and than this is picked up while no monster that may strike
// soon is within this many times its reach.
constexpr float kCoinReach = 120.0f;
constexpr float kCoinKeepAway = 2.5f;
constexpr int kCoinPatience = 300;
// A swing lunges this far.
constexpr float kLunge = 3.0f;
// A monster whose rest ends within this many frames is about to act; one that does not chase
// the player notices it within this distance.
constexpr std::int32_t kWakeFrames = 30;
constexpr float kNoticeDistance = 100.0f;
// Out of a swing the player keeps this many times its reach away from a monster that may
// strike soon, more when its HP is low.
constexpr float kKeepAway = 1.15f;
constexpr float kCarefulKeepAway = 1.5f;
// A retreat bends back toward the player's start by as much as it strays beyond this.
constexpr float kRetreatRange = 200.0f;

// Flat distance from the player within which a swing at the character can hit it: its body
// sphere's radius and a sword's length.
float SwingReach(const cChara& foe)
{
    return std::max(kSwingReach, kBodySphereShare * foe.height + kSwordReach);
}

// Within this flat distance the monster's attack sphere can reach the player.
float StrikeReach(const cChara& monster)
{
    return std::max(kLeastStrikeReach, kStrikeReachShare * monster.height + kSwordReach);
}

float PlayerHpShare()
{
    const PlayerStatus& status = GetProgressRecord().status;
    return status.maxHp > 0 ? static_cast<float>(status.hp) / static_cast<float>(status.maxHp) : 1.0f;
}

// The monster reels from a hit (and cannot strike until it has got up).
bool Reels(const cChara& monster)
{
    return monster.state == kStateFlinch || monster.state == kStateKnockDown || monster.state == kStateGetUp;
}

// The monster will act within a few frames: it is not resting, or its rest ends soon, and
// does not reel.
bool AboutToAct(const cChara& monster)
{
    return monster.aiKind != 0 && !Reels(monster) && monster.aiThinkTimer < kWakeFrames;
}

// The monster may strike at the player soon: it swings, or it is about to act and chases the
// player or will notice it. Only one much slower than the player can be kept off; a faster one
// is fought where it stands, where the player's hits keep it reeling.
bool Dangerous(const cChara& monster)
{
    if (monster.chaseWalkSpeed > kOutrunShare * cFieldScene::kWalkSpeed)
        return false;
    return monster.state == kStateAttack
        || (AboutToAct(monster) && (monster.chasing || DistanceToPlayer(monster) < kNoticeDistance));
}

// The monster to step away from: the nearest dangerous one within `keepAway` times its
// reach; null when there is none.
const cChara* Threat(float keepAway)
{
    const cChara* threat = nullptr;
    for (const cChara* monster : LiveMonsters()) {
        const float d = DistanceToPlayer(*monster);
        if (Dangerous(*monster) && d < keepAway * StrikeReach(*monster)
            && (!threat || d < DistanceToPlayer(*threat)))
            threat = monster;
    }
    return threat;
}

// The monster to go for: the nearest that is not dangerous, else the nearest.
const cChara* Foe()
{
    const cChara* foe = nullptr;
    for (const cChara* monster : LiveMonsters())
        if (!Dangerous(*monster) && (!foe || DistanceToPlayer(*monster) < DistanceToPlayer(*foe)))
            foe = monster;
    return foe ? foe : NearestMonster();
}

// What a hit of the player takes off the foe on average, as the damage numbers show it: a
// swing with its critical hits (the whole attack), or the special attack (never critical)
// with its factor. Worked out here rather than by CharaStatus::ComputeDamage, which draws
// the game's own generator and would change the run it plays.
float AverageHit(const cPlayer& player, const cChara& foe, bool special)
{
    const float attack = static_cast<float>(player.status.attack);
    const float spread = kSpreadShare * std::max(0.0f, attack - static_cast<float>(foe.status.defence));
    if (special)
        return spread * player.status.damageFactor;
    const float critical = std::ceil(player.status.criticalRate) / kCriticalOutcomes;
    return critical * attack + (1.0f - critical) * spread;
}

// The special attack can start, the SP pays for it and it takes off more than a swing: the
// skill trained, the player idle, walking or swinging.
bool SpecialPays(const cPlayer& player, const cChara& foe)
{
    const std::int32_t skill = std::min(GetProgressRecord().data.equipmentLevels[0], kEquipmentCap);
    const bool canStart = player.state == kStateIdle || player.state == kStateWalked || SwingsNow(player);
    return skill > 0 && canStart && player.status.sp >= skill + kSpecialCostBase
        && AverageHit(player, foe, true) > AverageHit(player, foe, false);
}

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

Keys MenuPicker::Next(const cSelectMenu& menu, const std::function<int()>& pick, const Keys& previous)
{
    // A menu that has taken its entry is gone, or a new one in its place.
    if (&menu != menu_ || chooser_.Chosen()) {
        menu_ = &menu;
        chooser_ = MenuChooser(pick());
    }
    return chooser_.Next(previous);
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
            framesToNewPath_ = 0;
        }
        lastCheck_ = at;
        framesSinceCheck_ = 0;
    }
    float heading = HeadingFromPlayer(Waypoint(target));
    if (detourFrames_ > 0) {
        --detourFrames_;
        // Alternate sides, so that a corner left one way is tried the other way next.
        heading += (detours_ % 2 ? 1.0f : -1.0f) * kPi / 2.0f;
    }
    return ArrowsFor(heading);
}

dx::Vec4 Walker::Waypoint(const dx::Vec4& target)
{
    const dx::Vec4& at = Field()->player->position;
    const NavGrid* grid = CurrentNavGrid();
    if (!grid || FlatDistance(at, target) < kStraightReach)
        return target;
    if (grid->Serial() != gridSerial_ || --framesToNewPath_ <= 0
        || FlatDistance(pathTarget_, target) > kTargetMoved) {
        gridSerial_ = grid->Serial();
        path_ = grid->FindPath(at, target);
        reached_ = 0;
        pathTarget_ = target;
        framesToNewPath_ = kNewPathFrames;
    }
    if (path_.empty())
        return target;
    // The point nearest the player among the next few, then one a few steps beyond it.
    const std::size_t last = path_.size() - 1;
    for (std::size_t i = reached_ + 1; i <= std::min(last, reached_ + kPathLookAhead); ++i)
        if (FlatDistance(at, path_[i]) < FlatDistance(at, path_[reached_]))
            reached_ = i;
    if (reached_ == last)
        return target;
    return path_[std::min(last, reached_ + kPathLead)];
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
    const cChara* foe = Foe();
    if (!foe)
        return {};
    const cPlayer& player = *field->player;
    const bool swinging = SwingsNow(player) || player.state == kStateMove;
    const float d = DistanceToPlayer(*foe);
    if (swinging) {
        // The next swing of the combo, or the special in its place, while the foe is in reach
        // and in front, where the next swing sweeps.
        if (d > SwingReach(*foe) + kLunge || !PlayerFaces(*foe, kChainFacing))
            return {};
        return Tap(SpecialPays(player, *foe) ? kKeyX : kKeyZ, previous);
    }
    const float keepAway = PlayerHpShare() < kLowHpShare ? kCarefulKeepAway : kKeepAway;
    if (const cChara* threat = Threat(keepAway))
        return AwayFrom(player, threat->position);
    // A coin on the way is picked up while no monster comes at the player, unless it has
    // been walked to for long (it lies where the player cannot go).
    const cObjItem* coin = NearestCoin();
    if (coin != coin_) {
        coin_ = coin;
        coinFrames_ = 0;
    }
    if (coin && !Threat(kCoinKeepAway)
        && FlatDistance(player.position, coin->position) < std::min(d, kCoinReach)
        && ++coinFrames_ < kCoinPatience)
        return walker_.Toward(coin->position);
    if (d > SwingReach(*foe))
        return walker_.Toward(foe->position);
    if (!PlayerFaces(*foe, kSwingFacing))
        return Walker::ArrowsFor(HeadingFromPlayer(foe->position));
    return Tap(SpecialPays(player, *foe) ? kKeyX : kKeyZ, previous);
}

} // namespace e2e
