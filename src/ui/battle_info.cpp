/*
 * Runs a quest banner as a chain of states. ShowBanner only prepares it: it picks the image, works
 * out where the message rests, starts the jingle and leaves kRequested for the next Update. Update
 * steps the three layers and then moves on once the band or message it waits for is no longer
 * busy. The slides in and out share the resting places in homes. LoadImages has to run before the
 * first banner, because it creates the sprites and loads the images.
 */
#include "ui/battle_info.h"

#include "core/system_context.h"
#include "graphics/sprite_ops.h"
#include "graphics/sprite_slot.h"
#include "graphics/texture_manager.h"
#include "sound/sound_manager.h"

#include <initializer_list>

namespace {

// Same order as cBattleInfo::images: the band first, then the messages in the order of Kind, so
// kind k is at 1 + k.
constexpr const char* kImageNames[1 + cBattleInfo::kKindCount] = {
    "sys/battleInfo.png",
    "sys/battlemesQuestStart.png",
    "sys/battlemesQuestClear.png",
    "sys/battlemesQuestFailed.png",
};

struct BannerKind {
    std::uint32_t color;
    const char* jingle; // null: the music plays on
};

// Indexed by Kind, so a new kind needs a row here and an image name above.
constexpr BannerKind kKinds[cBattleInfo::kKindCount] = {
    { 0xFFFFFFFFu, nullptr },
    { 0xFFFFFF00u, "se/game_kagemusica_9_jingle01.ogg" },
    { 0xFFFF0000u, "se/game_kagemusica_9_jingle08.ogg" },
};

constexpr std::int32_t kMusicFadeTicks = 10;
constexpr float kBandDistance = 450.0f;
constexpr float kMessageDistance = 50.0f;
constexpr int kSlideFrames = cCharLayer::kSlideFrames;
constexpr int kBackdropAlpha = 128;
// The message leaves once the hold counter has passed this: in its 62nd frame at rest.
constexpr std::int32_t kHoldCount = 60;

// The top-left that centres a w x h image on the screen.
void Centre(cCharLayer& layer, float w, float h, float home[4])
{
    const SystemContext& context = GetSystemContext();
    // Both halves are integer divisions, which keeps the position on whole pixels: an image 301
    // wide on a screen 800 wide goes to 400 - 150 = 250.
    layer.SetPosition(static_cast<float>(context.screenWidth / 2 - static_cast<int>(w) / 2),
        static_cast<float>(context.screenHeight / 2 - static_cast<int>(h) / 2));
    layer.StoreHome(home);
}

// A missing image counts as 0 wide, so Centre then puts the layer's top-left at the middle of the
// screen.
float Width(const TextureHandle* t)
{
    return t ? static_cast<float>(t->width) : 0.0f;
}

float Height(const TextureHandle* t)
{
    return t ? static_cast<float>(t->height) : 0.0f;
}

} // namespace

cBattleInfo::~cBattleInfo()
{
    for (TextureHandle* image : images)
        ReleaseTextureHandle(image);
}

void cBattleInfo::LoadImages()
{
    for (int i = 0; i < 1 + kKindCount; ++i)
        images[i] = GetTextureManager().Load(kImageNames[i]);
    backdrop.CreateScreenCover(kBackdropPriority);

    band.CreateFromTexture(images[0]);
    // The message starts out with the quest start image; ShowBanner swaps it when another kind is
    // asked for.
    message.CreateFromTexture(images[1 + kQuestStart]);
    Centre(band, Width(images[0]), Height(images[0]), homes[0]);
    Centre(message, Width(images[1 + kQuestStart]), Height(images[1 + kQuestStart]), homes[1]);
    band.SetPriority(kBandPriority);
    message.SetPriority(kMessagePriority);
    for (cCharLayer* layer : { &band, &message }) {
        layer->SetBlendMode(kBlendAlpha);
        layer->Hide();
    }
}

void cBattleInfo::ShowBanner(int kind)
{
    if (state != kIdle || kind < 0 || kind >= kKindCount)
        return;
    state = kRequested;
    TextureHandle* image = images[1 + kind];
    if (message.texture != image)
        SwitchMessageImage(image);
    // Comes after the image switch because the message images may differ in size; it also
    // refreshes homes[1], which the message slides use.
    CentreMessage();
    // Keeps the message out of sight while the band comes in; SlideInTo shows it again.
    message.Hide();
    const BannerKind& k = kKinds[kind];
    if (k.jingle) {
        FadeOutBgm(kMusicFadeTicks);
        PlaySe(k.jingle);
    }
    message.SetColor(k.color);
}

// The quad takes the image's size; a missing image leaves the message untextured at its size.
void cBattleInfo::SwitchMessageImage(TextureHandle* image)
{
    message.SetTexture(image);
    if (!image)
        return;
    SetSpriteUv(message.spriteSlot, 0.0f, 0.0f, 1.0f, 1.0f);
    SetSpriteSize(message.spriteSlot, Width(image), Height(image));
    message.size[0] = Width(image);
    message.size[1] = Height(image);
}

void cBattleInfo::CentreMessage()
{
    // Without a texture the size last stored in the layer is used, so the untextured quad is still
    // centred.
    const float w = message.texture ? Width(message.texture) : message.size[0];
    const float h = message.texture ? Height(message.texture) : message.size[1];
    Centre(message, w, h, homes[1]);
}

void cBattleInfo::Update()
{
    // The layers step before the state is looked at, so busy belongs to this frame. A 15-frame
    // slide keeps busy true for 15 updates, and the 16th moves the chain on.
    for (cCharLayer* layer : { &backdrop, &band, &message })
        layer->StepFrame();
    switch (state) {
    case kRequested:
        BandIn();
        break;
    case kBandIn:
        if (!band.busy)
            MessageIn();
        break;
    case kMessageIn:
        if (!message.busy)
            HoldThenMessageOut();
        break;
    case kMessageOut:
        if (!message.busy)
            BandOut();
        break;
    case kBandOut:
        if (!band.busy)
            state = kIdle;
        break;
    default:
        break;
    }
}

void cBattleInfo::BandIn()
{
    // The negative distance puts the band 450 pixels right of its home, from where it moves left.
    band.SlideInTo(homes[0][0], homes[0][1], kSlideFrames, -kBandDistance);
    backdrop.StartFade(0, kBackdropAlpha, kSlideFrames);
    backdrop.Show();
    state = kBandIn;
}

void cBattleInfo::MessageIn()
{
    message.SlideInTo(homes[1][0], homes[1][1], kSlideFrames, -kMessageDistance);
    state = kMessageIn;
}

void cBattleInfo::HoldThenMessageOut()
{
    // The test sees the value before the increment: 0 to 60 wait and 61 goes on. The counter is
    // then cleared for the next banner.
    if (holdCounter++ <= kHoldCount)
        return;
    message.SlideOutFrom(homes[1][0], homes[1][1], kSlideFrames, kMessageDistance);
    holdCounter = 0;
    state = kMessageOut;
}

void cBattleInfo::BandOut()
{
    // The positive distance carries the band on to the left, 450 pixels past its home, so it
    // crosses the screen in one direction.
    band.SlideOutFrom(homes[0][0], homes[0][1], kSlideFrames, kBandDistance);
    backdrop.StartFade(kBackdropAlpha, 0, kSlideFrames);
    state = kBandOut;
}
