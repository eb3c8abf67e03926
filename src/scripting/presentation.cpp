// What the script commands change on screen: the character layers, the picture, the screen
// transition, the message and the speaker's name, the removal of characters and the screen
// tone.
#include "core/system_context.h"
#include "core/text_utils.h"
#include "graphics/sprite_slot.h"
#include "graphics/texture_holders.h"
#include "graphics/texture_manager.h"
#include "scripting/scenario_player.h"
#include "scripting/script_owner.h"
#include "scripting/script_tables.h"
#include "world/player.h"
#include "world/progress_record.h"

#include <cstring>
#include <iterator>

namespace {

constexpr int kPicturePriority = 50;
constexpr int kTransitionPriority = 1000;

// The settings of the message text and of the speaker's name.
constexpr float kTextX = 50.0f;
constexpr float kTextY = 460.0f;
constexpr float kNameX = 50.0f;
constexpr float kNameY = 402.0f;
constexpr int kTextPriority = 4010;
constexpr int kTextSize = 25;
constexpr int kNameSize = 22;
constexpr int kTextInterval = 1;
constexpr int kTextLineGap = 6;
constexpr int kNameLineGap = 2;
constexpr int kTextFadeIn = 5;
constexpr std::uint32_t kTextColor = 0xFFFFFFFFu;
constexpr std::uint32_t kShadowColor = 0xFF000000u;

struct ScreenTone {
    float red, green, blue, alpha;
    int skyTexture; // index into the owner's sky textures; -1 keeps the sky
};

constexpr ScreenTone kScreenTones[] = {
    { 255, 255, 255, 255, 1 },
    { 255, 180, 160, 255, 2 },
    { 120, 90, 190, 255, 3 },
    { 170, 160, 200, 255, -1 },
    { 150, 200, 170, 255, -1 },
};

// Lays out one text window as the message window's texts are: white, the gaps, a black
// second colour.
void SetWindowText(cGMes& window, const char* text, float x, float y, int size, int interval, int lineGap)
{
    window.SetText(text, x, y, kTextPriority, size, interval, kTextColor, 0, 1);
    window.lineGap = lineGap;
    window.Layout();
    window.columnGap = 0;
    window.Layout();
}

} // namespace

void cScenarioPlayer::SetLayerImage(int layer, const char* image)
{
    if (layer == -1) {
        ClearLayer(-1);
        return;
    }
    cMenuButton* button = Layer(layer);
    if (!button)
        return;
    ReleaseLayer(layer);
    TextureHandle* texture = AcquireTexture(image);
    button->layer.CreateFromTexture(texture);
    button->image = texture;
    if (button->layer.HasSprite())
        button->layer.Hide();
}

void cScenarioPlayer::ShowLayer(int layer, const char* image, int x, int y, int priority)
{
    cMenuButton* button = Layer(layer);
    if (!button)
        return;
    SetLayerImage(layer, image);
    cCharLayer& sprite = button->layer;
    if (!sprite.HasSprite())
        return;
    sprite.SetPosition(static_cast<float>(x), static_cast<float>(y));
    sprite.SetPriority(priority);
    sprite.SetBlendMode(kBlendAlpha);
    sprite.Show();
}

void cScenarioPlayer::ClearLayer(int layer)
{
    if (layer != -1) {
        ReleaseLayer(layer);
        return;
    }
    for (int i = 0; i < kLayerCount; ++i)
        ReleaseLayer(i);
}

void cScenarioPlayer::ReleaseLayer(int layer)
{
    cMenuButton* button = Layer(layer);
    if (!button)
        return;
    button->layer.Release();
    ReleaseAcquiredTexture(button->image);
    button->image = nullptr;
}

void cScenarioPlayer::SetPicture(const char* image)
{
    pictureLayer.Release();
    ReleaseAcquiredTexture(pictureImage);
    pictureImage = AcquireTexture(image);
    pictureLayer.CreateFromTexture(pictureImage);
    if (!pictureLayer.HasSprite())
        return;
    pictureLayer.SetPriority(kPicturePriority);
    pictureLayer.Show();
}

// The copy of the capture holds the capture in its top-left corner; the frozen screen shows
// that corner over the whole virtual screen.
void cScenarioPlayer::StartTransition(int frames, const char* mask)
{
    transitionLayer.Release();
    ReleaseTextureHandle(transitionImages[0]);
    ReleaseAcquiredTexture(transitionImages[1]);
    transitionImages[1] = nullptr;
    cTextureManager& textures = GetTextureManager();
    TextureHandle* capture = &textures.handles[0];
    TextureHandle* copy = textures.CopyTexture(capture);
    transitionImages[0] = copy;
    if (copy) {
        const SystemContext& context = GetSystemContext();
        transitionLayer.CreateBlank(context.screenWidth, context.screenHeight);
        transitionLayer.SetTexture(copy);
        transitionLayer.SetUVExtent(capture);
    }
    if (transitionLayer.HasSprite()) {
        transitionLayer.SetPriority(kTransitionPriority);
        transitionLayer.SetBlendMode(kBlendAlpha);
        transitionLayer.SetPosition(0.0f, 0.0f);
        transitionLayer.Show();
    }
    if (mask[0] != '\0') {
        transitionImages[1] = AcquireTexture(mask);
        if (copy && transitionImages[1])
            MakeAlphaFromLuminance(copy, transitionImages[1]);
        transitionLayer.SetBlendMode(kBlendAlphaTest);
        transitionLayer.StartAlphaRefFade(0, 255, frames);
    } else {
        transitionLayer.StartFade(255, 0, frames);
    }
}

void cScenarioPlayer::ShowMessage(const char* text)
{
    // At most 255 bytes, as a command's string: a longer result is cut at a character
    // boundary.
    char message[256] = {};
    std::strncpy(message, text, sizeof message - 1);
    char digits[kFullWidthNumberSize];
    FormatFullWidthNumber(digits, choiceValue);
    ReplaceAll(message, "@v", digits);
    FormatFullWidthNumber(digits, PriceOf(choiceValue));
    ReplaceAll(message, "@g", digits);
    ShowMessageWindow(1);
    cGMes& window = messageWindow.text;
    SetWindowText(window, message, kTextX, kTextY, kTextSize, kTextInterval, kTextLineGap);
    window.fadeIn = kTextFadeIn;
    window.shadowColor = kShadowColor;
    window.Layout();
    clickPending = 1;
}

void cScenarioPlayer::ShowName(const char* name)
{
    cGMes& window = messageWindow.name;
    SetWindowText(window, name, kNameX, kNameY, kNameSize, 0, kNameLineGap);
    window.shadowColor = kShadowColor;
    window.Layout();
}

void cScenarioPlayer::ShowMessageWindow(int open)
{
    if (open != 0 && !messageWindow.visible) {
        messageWindow.SlideIn();
        messageWindow.text.Show();
        messageWindow.name.Show();
    } else if (open == 0) {
        messageWindow.SlideOut();
    }
}

void cScenarioPlayer::SetScreenTone(int kind)
{
    if (kind < 0 || kind >= static_cast<int>(std::size(kScreenTones)))
        return;
    const ScreenTone& tone = kScreenTones[kind];
    GetProgressRecord().tintColour = { tone.red, tone.green, tone.blue, tone.alpha };
    if (owner)
        owner->ShowSky(tone.skyTexture);
}

void cScenarioPlayer::RemoveChara(int n)
{
    if (!owner)
        return;
    cField& field = owner->field;
    if (n != -1 && (n < 0 || static_cast<std::size_t>(n) >= field.charaList.size()))
        return;
    // The player goes with its entry: the field and the scene run without one until the next
    // map load.
    if (n == -1 || field.charaList[static_cast<std::size_t>(n)].object == field.player)
        field.player = owner->player = nullptr;
    if (n == -1)
        ClearObjectList(field.charaList);
    else
        RemoveObjectListEntry(field.charaList, static_cast<std::size_t>(n));
}
