/*
 * Drives a single message box made of a dimming layer, a window and a text. Setup centres the
 * window and stores its resting place in `position`, from which the text placement and both slides
 * are computed, so it has to run first. Open and Close only start the animations; Update advances
 * them and decides from the window's state when the text may show.
 */
#include "ui/system_message.h"

#include "core/system_context.h"
#include "graphics/sprite_slot.h"
#include "graphics/texture_manager.h"

#include <initializer_list>

namespace {

constexpr int kSlideFrames = cCharLayer::kSlideFrames;
constexpr int kTextSize = 25;
constexpr std::uint32_t kTextColor = 0xFFFFFFFFu;
constexpr std::uint32_t kShadowColor = 0xFF000000u;

} // namespace

void cSystemMessage::Setup()
{
    const SystemContext& context = GetSystemContext();
    dim.CreateScreenCover(kDimPriority);
    dim.SetAlphaByte(kDimAlpha);

    image = GetTextureManager().Load("sys/SystemMessage.png");
    window.CreateFromTexture(image);
    window.SetBlendMode(kBlendAlpha);
    const int width = image ? image->width : 0;
    const int height = image ? image->height : 0;
    window.SetPosition(static_cast<float>(context.screenWidth / 2 - width / 2),
        static_cast<float>(context.screenHeight / 2 - height / 2));
    window.SetPriority(kWindowPriority);
    // Closed from the start: transparent, as after a closing, so that the text waits for
    // the first opening like any text set while closed.
    window.SetAlphaByte(0);
    window.Hide();

    // Must follow SetPosition, as it records the place just set.
    window.StoreHome(position);
    text.Hide();
}

void cSystemMessage::SetText(const char* message)
{
    text.SetText(
        message, position[0] + kTextX, position[1] + kTextY, kTextPriority, kTextSize, 0, kTextColor, 0, 1);
    text.shadowColor = kShadowColor;
    // The shadow colour is assigned after SetText, so the text is laid out again with it.
    text.Layout();
    text.Update();
}

void cSystemMessage::SetOffset(float x, float y)
{
    window.offset[0] = x;
    window.offset[1] = y;
    text.glyphOffset[0] = x;
    text.glyphOffset[1] = y;
    text.glyphOffset[2] = 0.0f;
    text.glyphOffset[3] = 1.0f;
}

void cSystemMessage::Open()
{
    // The dim layer stops at 128 of 255, so the scene behind stays visible.
    dim.StartFade(0, kDimAlpha, kSlideFrames);
    window.SlideInTo(position[0], position[1]);
    dim.Show();
    text.Hide();
}

void cSystemMessage::Close()
{
    dim.StartFade(kDimAlpha, 0, kSlideFrames);
    window.SlideOutFrom(position[0], position[1]);
    text.Hide();
}

void cSystemMessage::Update()
{
    for (cCharLayer* layer : { &window, &dim })
        layer->StepFrame();
    if (window.busy) {
        // At rest a closed window has alpha 0 and an open one 255. Testing for 255 keeps the text
        // hidden after a closing, when the window is no longer busy either.
        if (text.visible)
            text.Hide();
    } else if (!text.visible && window.alphaByte == 255) {
        text.Show();
    }
}

cSystemMessage* GetSystemMessage()
{
    static cSystemMessage instance;
    return &instance;
}
