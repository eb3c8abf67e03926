/*
 * Mirrors the player's status into counters and gauge bars, and slides the whole display in and
 * out on request. Setup builds everything and requests the first slide-in; after that each Update
 * copies the values, steps the layers and then acts on `state`, which the owner also writes.
 * GaugeOf gives the building, placing and resizing code one shared geometry for the HP and SP
 * gauges, measured from the loaded bar images. Numbers and slashes do not take part in the slides:
 * they appear when the panel has come to rest and vanish when it leaves.
 */
#include "ui/status_window.h"

#include "core/text_utils.h"
#include "graphics/sprite_ops.h"
#include "graphics/sprite_slot.h"
#include "graphics/texture_manager.h"
#include "world/progress_data.h"

#include <initializer_list>

namespace {

constexpr float kOriginX = 20.0f;
constexpr float kOriginY = 20.0f;
constexpr int kBarX = 45;
constexpr int kBarY = 32;
constexpr int kBarSpacing = 28;
constexpr int kFramePriority = 9002; // + k; the bar below it
constexpr int kBarPriority = 9001;
constexpr int kSlideOutFrames = 10;
constexpr int kDigitStep = 10; // pixels per digit of a maximum counter

int Width(const TextureHandle* t)
{
    return t ? t->width : 0;
}

int Height(const TextureHandle* t)
{
    return t ? t->height : 0;
}

} // namespace

// Gauge k (0 HP, 1 SP): its layers, counters and the centre of its bar image.
struct cStatusWindow::Gauge {
    int frameLayer;
    int barLayer;
    int counter;
    int maxCounter;
    TextureHandle* barImage;
    int x;
    int y;
    int centreX;
    int centreY;
};

// Relies on the order of the enums: frames and bars lie next to each other, while the counters
// alternate between current and maximum, hence the step of 2. For k = 1 the counters are 2 + 2 = 4
// (kSpCounter) and 3 + 2 = 5 (kSpMaxCounter), and y is 32 + 28 = 60. The centre depends on the
// image size, so the bar images must be loaded first.
cStatusWindow::Gauge cStatusWindow::GaugeOf(int k) const
{
    Gauge g { kHpFrame + k, kHpBar + k, kHpCounter + 2 * k, kHpMaxCounter + 2 * k,
        k == 0 ? hpBarImage : spBarImage, kBarX, kBarY + kBarSpacing * k, 0, 0 };
    g.centreX = g.x + Width(g.barImage) / 2;
    g.centreY = g.y + Height(g.barImage) / 2;
    return g;
}

cStatusWindow::~cStatusWindow()
{
    for (TextureHandle* image : { panelImage, frameImage, hpBarImage, spBarImage })
        ReleaseTextureHandle(image);
}

void cStatusWindow::Setup()
{
    cTextureManager& textures = GetTextureManager();
    panelImage = textures.Load("sys/statusWindow.png");
    frameImage = textures.Load("sys/statusgage.png");
    hpBarImage = textures.Load("sys/hpgage.png");
    spBarImage = textures.Load("sys/spgage.png");
    // The origin must be set before BuildGauge and the counter loop, which both copy it.
    origin[0] = kOriginX;
    origin[1] = kOriginY;
    origin[2] = 0.0f;
    origin[3] = 1.0f;

    cCharLayer& panel = layers[kPanel];
    panel.CreateFromTexture(panelImage);
    panel.SetPosition(0.0f, 0.0f);
    panel.SetPriority(kPanelPriority);
    panel.SetBlendMode(kBlendAlpha);
    panel.Show();
    for (int k = 0; k < 2; ++k)
        BuildGauge(k);

    for (int k = 0; k < kCounterCount; ++k) {
        cNumberSprite2D& counter = counters[k];
        counter.Init(k == kLevelCounter ? 25 : 16);
        counter.SetOrigin(origin[0], origin[1], origin[2], origin[3]);
        counter.SetPriority(kCounterPriority + k);
        counter.Hide();
    }
    counters[kLevelCounter].SetPosition(105.0f, 5.0f);
    counters[kGoldCounter].SetPosition(220.0f, 11.0f);

    // Homes are taken only after every layer has its place, because both slides compute their
    // targets from them.
    for (int i = 0; i < kLayerCount; ++i)
        layers[i].StoreHome(homes[i]);
    setUp_ = true;
    // The maximum counters are placed for the values of the status, not for no value yet.
    Refresh();
    // The slide itself starts in the next Update.
    state = kSlideInRequested;
}

void cStatusWindow::BuildGauge(int k)
{
    const Gauge g = GaugeOf(k);
    cCharLayer& frame = layers[g.frameLayer];
    cCharLayer& bar = layers[g.barLayer];
    frame.CreateFromTexture(frameImage);
    bar.CreateFromTexture(g.barImage);
    for (cCharLayer* layer : { &frame, &bar }) {
        layer->SetPosition(static_cast<float>(g.x), static_cast<float>(g.y));
        layer->SetBlendMode(kBlendAlpha);
        layer->Hide();
    }
    // The HP gauge gets 9002 for its frame and 9001 for its bar, the SP gauge 9003 and 9002, so
    // each frame is one above its own bar.
    frame.SetPriority(kFramePriority + k);
    bar.SetPriority(kBarPriority + k);

    counters[g.counter].SetPosition(static_cast<float>(g.centreX - 13), static_cast<float>(g.centreY - 10));
    cGMes& slash = slashes[k];
    // Gives the slash the same origin as the counters, so that the three parts of the reading stay
    // aligned.
    for (int i = 0; i < 4; ++i)
        slash.glyphOffset[i] = origin[i];
    slash.SetText("／", static_cast<float>(g.centreX - 9), static_cast<float>(g.centreY - 9), kSlashPriority,
        19, 0, 0xFFFFFFFFu, 0, 1);
    slash.Hide();
}

// The maximum starts just right of the slash: 10 pixels further right for every digit.
void cStatusWindow::PlaceMaxCounter(int k)
{
    const Gauge g = GaugeOf(k);
    const std::int32_t digits = CountDigits(k == 0 ? maxHp : maxSp);
    // With a bar image 100 pixels wide centreX is 45 + 50 = 95, so a maximum of three digits is
    // placed at 95 + 2 + 30 = 127 and one of four digits at 137.
    counters[g.maxCounter].SetPosition(
        static_cast<float>(g.centreX + 2 + kDigitStep * digits), static_cast<float>(g.centreY - 10));
    placedMaxDigits_[k] = digits;
}

void cStatusWindow::Refresh()
{
    const PlayerStatus& status = *player_;
    // The status counts levels from 0, so an index of 0 is shown as level 1.
    level = status.levelIndex + 1;
    gold = status.gold;
    hp = status.hp;
    maxHp = status.maxHp;
    sp = status.sp;
    maxSp = status.maxSp;
    // The values must stand in the order of the Counter enum, since k indexes both arrays.
    const std::int32_t values[kCounterCount] = { level, gold, hp, maxHp, sp, maxSp };
    for (int k = 0; k < kCounterCount; ++k)
        counters[k].SetValue(values[k]);
    SetBarWidth(0, hp, maxHp);
    SetBarWidth(1, sp, maxSp);
    for (int k = 0; k < 2; ++k) {
        // A maximum counter moves only when its number of digits changes, for example from 999 to
        // 1000.
        if (CountDigits(k == 0 ? maxHp : maxSp) != placedMaxDigits_[k])
            PlaceMaxCounter(k);
    }
    shownLevel = level;
}

// value / maximum of the bar image's width; a maximum of 0 or less draws no bar.
void cStatusWindow::SetBarWidth(int k, std::int32_t value, std::int32_t maximum)
{
    const Gauge g = GaugeOf(k);
    // The casts keep the division from truncating: 30 of 120 gives 0.25, which makes a bar image
    // 200 pixels wide 50 wide. The test also prevents a division by zero.
    const float fraction = maximum > 0 ? static_cast<float>(value) / static_cast<float>(maximum) : 0.0f;
    SetSpriteSize(layers[g.barLayer].spriteSlot, fraction * static_cast<float>(Width(g.barImage)),
        static_cast<float>(Height(g.barImage)));
}

void cStatusWindow::Update()
{
    if (!setUp_)
        return;
    // Runs in every state, so the values are already current when the window slides in again.
    Refresh();
    for (cCharLayer& layer : layers)
        layer.StepFrame();
    switch (state) {
    case kSlideInRequested:
        StartSlideIn();
        state = kSlidingIn;
        break;
    case kSlidingIn:
        // StartSlideIn starts all five layers in the same frame, so the panel stands for the rest.
        if (layers[kPanel].busy)
            break;
        for (cNumberSprite2D& counter : counters)
            counter.Show();
        for (cGMes& slash : slashes)
            slash.Show();
        state = kIdle;
        break;
    case kSlideOutRequested:
        StartSlideOut();
        // Returns to kIdle at once while the layers still glide and fade through StepFrame, so
        // `state` does not tell when the slide-out has ended.
        state = kIdle;
        break;
    default:
        break;
    }
}

void cStatusWindow::StartSlideIn()
{
    for (int i = 0; i < kLayerCount; ++i) {
        cCharLayer& layer = layers[i];
        // The homes do not include the origin; the offset adds it. The panel's home is (0, 0) and
        // its offset (20, 20).
        layer.offset[0] = origin[0];
        layer.offset[1] = origin[1];
        layer.SlideInTo(homes[i][0], homes[i][1]);
    }
}

// The panel, frames and bars glide out from where they stand, quicker than they came in;
// the numbers and slashes go at once.
void cStatusWindow::StartSlideOut()
{
    for (int i = 0; i < kLayerCount; ++i) {
        // The target is computed from the home, not from the current place, so repeated slides do
        // not add up.
        layers[i].MoveTo(homes[i][0] - cCharLayer::kSlideDistance, homes[i][1], kSlideOutFrames);
        layers[i].StartFade(255, 0, kSlideOutFrames);
    }
    for (cNumberSprite2D& counter : counters)
        counter.Hide();
    for (cGMes& slash : slashes)
        slash.Hide();
}
