/*
 * Runs the text box of the script scenes as a small state machine. SlideIn and SlideOut only
 * record a request; the next Update starts the slide on the layers, and a later one returns to
 * idle once the window image has come to rest. The constructor's Layout sets the origin that Open
 * copies into the layers, and Open records the homes that the slides start from or lead to, so it
 * has to run before the first slide.
 */
#include "ui/message_window.h"

#include "core/archive.h"
#include "core/system_context.h"
#include "graphics/sprite_slot.h"
#include "graphics/texture_holders.h"
#include "graphics/texture_manager.h"
#include "platform/input/key_codes.h"

#include <initializer_list>

const MessageWindowRow kMessageWindowTable[kMessageWindowButtons] = {
    { 0, 400, {}, "sys/MessageWindow.png" },
    { 0, 400, {}, "sys/NameWindow.png" },
};

namespace {

constexpr std::int32_t kSecondArchive = 1;

} // namespace

void cMessageWindow::Layout()
{
    state = kIdle;
    visible = false;
    result = kResultNone;
    // Integer arithmetic: a screen 1280 wide gives 640 - 400 = 240, one 800 wide gives 0.
    origin[0] = static_cast<float>(GetSystemContext().screenWidth / 2 - 400);
    origin[1] = 100.0f;
    origin[2] = 0.0f;
    origin[3] = 1.0f;
    for (cGMes* window : { &text, &name }) {
        for (int i = 0; i < 4; ++i)
            window->glyphOffset[i] = origin[i];
    }
}

void cMessageWindow::Open()
{
    for (int i = 0; i < kMessageWindowButtons; ++i) {
        const MessageWindowRow& row = kMessageWindowTable[i];
        cMenuButton& button = buttons[i];
        button.image = GetTextureManager().Load(row.fileName);
        cCharLayer& layer = button.layer;
        layer.CreateFromTexture(button.image);
        // Written before SetPosition, so that the placement already includes the window's origin.
        layer.offset[0] = origin[0];
        layer.offset[1] = origin[1];
        layer.SetPosition(static_cast<float>(row.x), static_cast<float>(row.y));
        layer.SetPriority(kFirstPriority + i);
        layer.SetBlendMode(kBlendAlpha);
        layer.Hide();
        layer.StoreHome(homes[i]);
    }
    visible = false;
}

void cMessageWindow::HitTest()
{
    const SystemContext& context = GetSystemContext();
    const bool padConfirm = context.IsPadPressed(kPadButton0) && context.padStates[kPadButton0].triggered;
    // Rewritten every frame, so a confirm lasts for one Update and has to be read before the next.
    result = context.IsKeyTriggered(plat::input::kKeyZ) || padConfirm ? kResultConfirm : kResultNone;
}

void cMessageWindow::Update()
{
    HitTest();
    text.Update();
    name.Update();
    for (cMenuButton& button : buttons) {
        // Before Open the layers have no sprite and are passed over.
        if (!button.layer.HasSprite())
            continue;
        button.layer.StepFrame();
    }
    // Runs after the layers were stepped, so a slide started here takes its first step in the next
    // Update.
    switch (state) {
    case kSlideInRequested:
        StartSlideIn();
        state = kSlidingIn;
        break;
    case kSlidingIn:
    case kSlidingOut:
        // Only the window image is asked; the name plate's slide does not hold the state back.
        if (!buttons[0].layer.busy)
            state = kIdle;
        break;
    case kSlideOutRequested:
        StartSlideOut();
        state = kSlidingOut;
        break;
    default:
        break;
    }
}

void cMessageWindow::StartSlideIn()
{
    for (int i = 0; i < kMessageWindowButtons; ++i) {
        cCharLayer& layer = buttons[i].layer;
        if (!layer.HasSprite())
            continue;
        layer.SlideInTo(homes[i][0], homes[i][1]);
    }
}

// The images glide out while fading; the texts and the picture go at once.
void cMessageWindow::StartSlideOut()
{
    for (int i = 0; i < kMessageWindowButtons; ++i) {
        cCharLayer& layer = buttons[i].layer;
        if (!layer.HasSprite())
            continue;
        layer.SlideOutFrom(homes[i][0], homes[i][1]);
        layer.Show();
    }
    text.Hide();
    name.Hide();
    // Hidden but not released: the picture keeps its image until it is replaced or freed.
    picture.layer.Hide();
}

void cMessageWindow::SetVisible(bool show)
{
    // `visible` is the requested state, which SlideIn and SlideOut change at once.
    // SetVisible(true) right after SlideIn therefore does nothing and leaves the slide alone.
    if (show == visible)
        return;
    for (cMenuButton& button : buttons) {
        if (!button.layer.HasSprite())
            continue;
        if (show)
            button.layer.Show();
        else
            button.layer.Hide();
    }
    for (cGMes* window : { &text, &name }) {
        if (show)
            window->Show();
        else
            window->Hide();
    }
    visible = show;
}

void cMessageWindow::SlideIn()
{
    if (visible)
        return;
    state = kSlideInRequested;
    visible = true;
}

void cMessageWindow::SlideOut()
{
    if (!visible)
        return;
    visible = false;
    // Replaces a slide-in request that no Update has handled yet, in which case only the slide-out
    // runs.
    state = kSlideOutRequested;
}

// The picture's image is kept, so that releasing the picture gives it back; an image that
// someone else had loaded before stays loaded.
void cMessageWindow::SetFrameImage(const char* fileName)
{
    // Has to come first: picture.image is overwritten below, and the old handle would be lost.
    ReleaseFrameImage();
    cArchive& archive = GetArchive();
    // The archive index is shared state, so it is switched for this one load and set back to 0
    // straight after.
    archive.archiveIndex = kSecondArchive;
    picture.image = AcquireTexture(fileName);
    archive.archiveIndex = 0;
    cCharLayer& layer = picture.layer;
    layer.CreateFromTexture(picture.image);
    layer.SetPosition(kPictureX, kPictureY);
    layer.SetPriority(kPicturePriority);
    layer.SetBlendMode(kBlendAlpha);
    layer.Show();
}

void cMessageWindow::ReleaseFrameImage()
{
    picture.layer.Release();
    ReleaseAcquiredTexture(picture.image);
    picture.image = nullptr;
}

void cMessageWindow::FreeButtonTextures()
{
    for (cMenuButton& button : buttons)
        button.FreeTexture();
    ReleaseFrameImage();
}
