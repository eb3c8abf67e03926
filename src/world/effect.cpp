/*
 * Builds and runs short-lived visual effects. Init picks a recipe by type, and each recipe sets a
 * life in frames and fills some of the fixed parts: quads, emitters, a number or a text. Update
 * then moves and animates just the parts that were created, and returns true when the effect and
 * its children are finished, which tells the owner to remove it. A delay keeps an effect hidden at
 * first without using up its life. The number and text recipes read value during Init, so it must
 * be set before.
 */
#include "world/effect.h"

#include "core/text_utils.h"
#include "graphics/graphics_manager.h"
#include "graphics/texture_manager.h"
#include "platform/os/clock.h"
#include "sound/sound_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kSlashLife = 15;
constexpr int kNumberLife = 50;
constexpr int kSparkLife = 60;
constexpr int kTextLife = 100;
constexpr int kPowerUpLife = 30;
constexpr int kBanishChildDelay = 10;
constexpr int kTextBytes = 260;

constexpr std::uint32_t kPaleYellow = 0xFFFFFF80u;
constexpr std::uint32_t kSlashRed = 0xFFFF2037u;
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kYellow = 0xFFFFFF00u;

// One burst of sparks: how many, their fixed colour, and the ranges each particle draws
// from (base + random x range).
struct SparkBurst {
    std::int32_t type;
    std::int32_t count;
    float red, green, blue;
    dx::Vec4 velocityBase;
    dx::Vec4 velocityRange;
    float sizeBase, sizeRange;
    float timeBase, timeRange;
    float gravity;
};

// A base of -60 with a range of 120 spans -60 to 60, so those bursts spread to all sides. The
// spark and level-up rows have a positive y base and range, so their particles start upward; the
// level-up row's gravity then pulls them down.
constexpr SparkBurst kSparkBursts[] = {
    { kEffectSlashHit, 50, 1, 1, 1, { -60, -60, -60, 1 }, { 120, 120, 120, 1 }, 40, 30, 0.2f, 0.1f, 0 },
    { kEffectSlashHit2, 50, 1, 1, 0.5f, { -60, -60, -60, 1 }, { 120, 120, 120, 1 }, 40, 30, 0.2f, 0.1f, 0 },
    { kEffectSpark, 100, 0.3f, 1, 1, { -15, 20, -15, 1 }, { 30, 30, 30, 1 }, 40, 60, 0.5f, 0.2f, 0 },
    { kEffectLevelUp, 30, 1, 1, 0.3f, { -15, 10, -15, 1 }, { 30, 10, 30, 1 }, 70, 40, 0.5f, 0.5f, -30 },
    { kEffectPowerUp, 50, 1, 1, 0.3f, { -60, -60, -60, 1 }, { 120, 120, 120, 1 }, 40, 30, 0.2f, 0.1f, 0 },
};

// A type without a row gives null, and SetUpSparkBurst then creates no emitter, so a new burst
// type needs its own row.
const SparkBurst* FindSparkBurst(std::int32_t type)
{
    for (const SparkBurst& burst : kSparkBursts)
        if (burst.type == type)
            return &burst;
    return nullptr;
}

TweenVec4 Tween(float x, float y, float z, float w)
{
    return { x, y, z, w };
}

void SetQuadColor(cObj3D& quad, std::uint32_t argb)
{
    quad.color = argb;
    // The top byte of the colour is the alpha: 0xFFFF2037 gives 255.
    quad.SetAlpha(static_cast<int>(argb >> 24));
}

void SetDrawn(cBase& object, bool drawn)
{
    object.flags = drawn ? (object.flags | kDrawnFlag) : (object.flags & ~kDrawnFlag);
}

// An effect uses only some of its parts. The registration tells which ones went through Create,
// and Update skips the rest.
bool Created(const cObj3D& quad)
{
    return quad.registration != nullptr;
}

bool Created(const cParticle& emitter)
{
    return emitter.registration != nullptr;
}

// |value| as a number can show it.
std::int32_t Magnitude(std::int32_t value)
{
    // Damage arrives as a negative change of HP, so the sign is dropped. The absolute value is
    // taken as long long because that of the lowest int32 would not fit in an int32.
    return static_cast<std::int32_t>(std::min<long long>(std::llabs(value), kDamageNumberMax));
}

} // namespace

void cEffect::Init(std::int32_t type, const dx::Vec4& at)
{
    device = g_graphicsManager.device;
    position = at;
    switch (type) {
    case kEffectSlashHit:
        InitSlashHit();
        break;
    case kEffectSlashHit2:
        InitSlashHit2();
        break;
    case kEffectHitNumber:
        InitHitNumber();
        break;
    case kEffectDamageNumber:
        InitDamageNumber();
        break;
    case kEffectCriticalNumber:
        InitCriticalNumber();
        break;
    case kEffectSpark:
        InitSpark();
        break;
    case kEffectBanish:
        InitBanish();
        break;
    case kEffectExpText:
        InitExpText();
        break;
    case kEffectLevelUp:
        InitLevelUp();
        break;
    case kEffectPowerUp:
        InitPowerUp();
        break;
    case kEffectGoldText:
        InitGoldText();
        break;
    default:
        break;
    }
}

void cEffect::InitSlashHit()
{
    // Matches the length of the quads' fade and growth, so they are fully transparent when the
    // effect ends.
    life = kSlashLife;
    SetUpSlashQuad(1, "sys/effhit.png", kPaleYellow, 0.0f, 0.1f, 0.1f, 0.2f, 0.2f);
    SetUpSlashQuad(2, "sys/effzan.png", kPaleYellow, 1.0f, 0.1f, 0.2f, 0.2f, 0.3f);
    SetUpSparkBurst(kEffectSlashHit);
}

void cEffect::InitSlashHit2()
{
    life = kSlashLife;
    SetUpSlashQuad(1, "sys/effhit2.png", kSlashRed, 0.0f, 0.1f, 0.1f, 0.2f, 0.2f);
    SetUpSlashQuad(2, "sys/effzan2.png", kSlashRed, 1.8f, 0.1f, 0.1f, 0.2f, 0.3f);
    SetUpSparkBurst(kEffectSlashHit2);
}

void cEffect::InitHitNumber()
{
    PlaySe("se/Hit.ogg");
    life = kNumberLife;
    SetUpNumber(false, 0);
}

void cEffect::InitDamageNumber()
{
    PlaySe("se/Dame.ogg");
    life = kNumberLife;
    SetUpNumber(true, kRed);
}

void cEffect::InitCriticalNumber()
{
    PlaySe("se/tm2_hit002.ogg");
    life = kNumberLife;
    SetUpNumber(true, kYellow);
}

void cEffect::InitSpark()
{
    life = kSparkLife;
    SetUpSparkBurst(kEffectSpark);
}

void cEffect::InitBanish()
{
    PlaySe("se/Banish.ogg");
    InitSpark();
    // The child is a plain spark, not another banish, so the nesting stops at one level. With
    // delay 10 it stays hidden for nine updates and shows in the tenth.
    auto child = std::make_unique<cEffect>();
    child->Init(kEffectSpark, position);
    child->delay = kBanishChildDelay;
    // Its burst starts when the child first shows.
    child->emitters[1].creationTime = 0;
    children.push_back(std::move(child));
}

void cEffect::InitExpText()
{
    life = kTextLife;
    SetUpText("＋%sＥＸＰ", false, 0);
}

void cEffect::InitLevelUp()
{
    PlaySe("se/LvUp.ogg");
    life = kTextLife;
    cObj3D& quad = quads[1];
    quad.Create(device);
    quad.SetTexture(GetTextureManager().Load("sys/levelup.png"));
    quad.scale = { 0.1f, 0.1f, 1, 1 };
    quad.Launch({ 0, 4.0f, 0, 1 }, { 0, 0, 0, 1 });
    cTween& fade = quad.tweens[cObj3D::kTweenAlpha];
    fade.SetPath(Tween(1, 0, 0, 1), Tween(0, 0, 0, 1), 30, 0);
    // The picture stays opaque for 40 frames and fades over the next 30, so it is gone at about
    // frame 70 of the effect's 100.
    fade.delay = 40;
    SetUpSparkBurst(kEffectLevelUp);
}

void cEffect::InitPowerUp()
{
    PlaySe("se/tm2_power000.ogg");
    life = kPowerUpLife;
    SetUpSparkBurst(kEffectPowerUp);
}

void cEffect::InitGoldText()
{
    life = kTextLife;
    SetUpText("＋%sＧＯＬＤ", true, kYellow);
}

void cEffect::SetUpSlashQuad(int index, const char* textureName, std::uint32_t argb, float roll, float startX,
    float startY, float endX, float endY)
{
    cObj3D& quad = quads[index];
    quad.Create(device);
    quad.SetTexture(GetTextureManager().Load(textureName));
    quad.pass = 1; // additive
    SetQuadColor(quad, argb);
    quad.scale = { startX, startY, 1, 1 };
    quad.rotation.z = roll;
    // The alpha tween carries its value in x, here from 1 down to 0.
    quad.tweens[cObj3D::kTweenAlpha].SetPath(Tween(1, 0, 0, 1), Tween(0, 0, 0, 1), kSlashLife, 0);
    quad.tweens[cObj3D::kTweenScale].SetPath(
        Tween(startX, startY, 1, 1), Tween(endX, endY, 1, 1), kSlashLife, 0);
}

void cEffect::SetUpSparkBurst(std::int32_t type)
{
    const SparkBurst* burst = FindSparkBurst(type);
    if (!burst)
        return;
    cParticle& emitter = emitters[1];
    emitter.texture = GetTextureManager().Load("sys/spark.bmp");
    emitter.count = burst->count;
    // One burst only; the particles do not start over.
    emitter.loop = 0;
    emitter.colorBase = { burst->red, burst->green, burst->blue, 0 };
    emitter.colorRange = { 0, 0, 0, 0 };
    emitter.velocityBase = burst->velocityBase;
    emitter.velocityRange = burst->velocityRange;
    emitter.sizeBase = burst->sizeBase;
    emitter.sizeRange = burst->sizeRange;
    emitter.value1Base = burst->timeBase;
    emitter.value1Range = burst->timeRange;
    emitter.value2Base = 0;
    emitter.value2Range = 0;
    emitter.acceleration = { 0, burst->gravity, 0, 1 };
    emitter.Create(device);
}

void cEffect::SetUpNumber(bool coloured, std::uint32_t argb)
{
    number.basePosition = position;
    number.Init(0);
    // Without the flag argb is ignored and the number keeps the colour it has.
    if (coloured)
        number.SetColor(argb);
    number.SetValue(Magnitude(value));
    number.Show();
    number.Launch();
}

void cEffect::SetUpText(const char* format, bool coloured, std::uint32_t argb)
{
    char digits[kFullWidthNumberSize];
    FormatFullWidthNumber(digits, value);
    char line[kTextBytes];
    // The format must hold exactly one %s, for the digits. A line longer than the buffer is cut
    // off, not overrun.
    std::snprintf(line, sizeof line, format, digits);
    text.SetText(line);
    if (coloured)
        text.SetColor(argb);
    text.SetPosition(position);
    text.Launch();
}

bool cEffect::Update()
{
    // While the delay runs, the function returns before life is counted, so a delayed effect still
    // gets its full time on screen.
    if (--delay > 0) {
        Hide();
        return false;
    }
    for (cObj3D& quad : quads) {
        if (!Created(quad))
            continue;
        // Copied every frame, so a change of the effect's position carries its quads and emitters
        // along. Children keep the position they were given in Init.
        quad.position = position;
        SetDrawn(quad, true);
        quad.Update();
    }
    for (cParticle& emitter : emitters) {
        if (!Created(emitter))
            continue;
        // A start time of 0 means not yet started. Stamping it at the first visible frame lets a
        // delayed burst begin from its first moment.
        if (emitter.creationTime == 0)
            emitter.creationTime = plat::TimeGetTime();
        emitter.position = position;
        SetDrawn(emitter, true);
        emitter.UpdateBillboardMatrix();
    }
    // The first digit stands for the whole number: if it was never created, this effect has none.
    if (Created(number.digits[0])) {
        number.Show();
        for (cObj3D& digit : number.digits)
            digit.Update();
    }
    for (auto& glyph : text.glyphs)
        glyph->Update();
    StepChildren();
    // Life is lowered in every visible update, even while children remain. An undelayed banish
    // effect has used up its own 60 frames by update 61, but its child, first shown in update 10,
    // finishes in update 70, and both end in that call.
    return --life < 0 && children.empty();
}

void cEffect::Hide()
{
    for (cObj3D& quad : quads)
        SetDrawn(quad, false);
    for (cParticle& emitter : emitters)
        SetDrawn(emitter, false);
    for (cObj3D& digit : number.digits)
        SetDrawn(digit, false);
    // Update calls Show again once the delay is over, which undoes this.
    number.shown = 0;
}

void cEffect::StepChildren()
{
    for (auto it = children.begin(); it != children.end();) {
        // Erasing destroys the finished child and yields the next position, so the iterator
        // advances only when nothing was removed.
        if ((*it)->Update())
            it = children.erase(it);
        else
            ++it;
    }
}
