/*
 * Runs a button menu as a state machine that advances by at most one state per frame. Open lays
 * out the hidden sprites from `count`, so the items have to be added before it. Update then leads
 * through sliding in, waiting for a key, selecting, sliding the other entries out, a pause and a
 * final fade. `chosen` links the steps: it places the cursor, colours the labels, picks the entry
 * that stays behind and is the result the owner reads. `homes` keeps the resting places that both
 * slides use.
 */
#include "ui/select_menu.h"

#include "core/system_context.h"
#include "graphics/sprite_slot.h"
#include "graphics/texture_manager.h"
#include "sound/sound_manager.h"
#include "ui/anm_scripts.h"

#include <cstring>

namespace {

constexpr std::uint32_t kEntryColor = 0xFF808080u;
constexpr std::uint32_t kCursorColor = 0xFF53DF53u;
constexpr std::uint32_t kLabelColor = 0xFFFFFFFFu;
constexpr std::uint32_t kChosenLabelColor = 0xFF00FF00u;
constexpr std::uint32_t kOtherLabelColor = 0xFF808080u;
constexpr int kFadeStepFrames = cCharLayer::kSlideFrames;
constexpr int kGlideSteps = 10;
constexpr std::int32_t kCurveMode = 0;

constexpr const char* kMoveSound = "se/se_kagemusica_system27.ogg";
constexpr const char* kConfirmSound = "se/se_kagemusica_system23.ogg";
constexpr const char* kCancelSound = "se/se_kagemusica_system18.ogg";

// A null handle counts as 0 pixels wide, so the layout can still be computed without an image.
int Width(const TextureHandle* t)
{
    return t ? t->width : 0;
}

int Height(const TextureHandle* t)
{
    return t ? t->height : 0;
}

} // namespace

cSelectMenu::~cSelectMenu()
{
    ReleaseTextureHandle(activeTexture);
    ReleaseTextureHandle(normalTexture);
}

void cSelectMenu::AddItem(const char* itemText)
{
    if (count < kMaxItems)
        items[count++] = itemText;
}

// Writes all five slots whatever `count` is, so it may run before the items are added. z and w
// reach only the labels.
void cSelectMenu::SetPosition(float x, float y, float z, float w)
{
    for (cCharLayer& entry : entries) {
        entry.offset[0] = x;
        entry.offset[1] = y;
    }
    cursor.offset[0] = x;
    cursor.offset[1] = y;
    for (cGMes& label : labels) {
        label.glyphOffset[0] = x;
        label.glyphOffset[1] = y;
        label.glyphOffset[2] = z;
        label.glyphOffset[3] = w;
    }
}

void cSelectMenu::Open()
{
    cTextureManager& textures = GetTextureManager();
    activeTexture = textures.Load("sys/SelectActiveButton.png");
    normalTexture = textures.Load("sys/SelectButton.png");
    const SystemContext& context = GetSystemContext();
    const int activeWidth = Width(activeTexture);
    const int x = context.screenWidth / 2 - activeWidth / 2;
    // The column is centred, then lifted by 50 pixels. On a screen 480 high, with a button 60 high
    // and three items, y is 240 - 50 - 30 - 105 = 55, and the entries stand at 55, 125 and 195.
    int y = context.screenHeight / 2 - 50 - Height(activeTexture) / 2 - (count * kEntrySpacing) / 2;
    const int firstY = y;
    for (int i = 0; i < count; ++i, y += kEntrySpacing) {
        cCharLayer& entry = entries[i];
        entry.CreateFromTexture(normalTexture);
        entry.SetPosition(static_cast<float>(x), static_cast<float>(y));
        // The priority ranges stay apart: entries use 12100 to 12104, the cursor 12106 and the
        // labels 12110 to 12114. More than five entries would run into the cursor's number.
        entry.SetPriority(kEntryPriority + i);
        entry.SetColor(kEntryColor);
        entry.SetBlendMode(kBlendAlpha);
        entry.Hide();
        entry.StoreHome(homes[i]);
        // Centred on the button as if every character were double-byte and 25 pixels wide.
        const char* label = items[i] ? items[i] : "";
        // Eight bytes count as 4 characters, 100 pixels, so the label starts 50 left of the
        // button's centre. An odd last byte is dropped by the division.
        const int labelWidth = static_cast<int>(std::strlen(label)) / 2 * kLabelSize;
        const int labelX = x + activeWidth / 2 - labelWidth / 2;
        labels[i].SetText(label, static_cast<float>(labelX), static_cast<float>(y + 13),
            kEntryPriority + i + 10, kLabelSize, 0, kLabelColor, 0, 0);
        labels[i].Hide();
        labels[i].Update();
    }
    // The cursor starts on entry 0, matching `chosen` = 0. It has no home because it never slides;
    // it only glides between entries and fades.
    cursor.CreateFromTexture(activeTexture);
    cursor.SetPosition(static_cast<float>(x), static_cast<float>(firstY));
    cursor.SetPriority(kCursorPriority);
    cursor.SetColor(kCursorColor);
    cursor.SetBlendMode(kBlendAlpha);
    cursor.Hide();
}

// Entries are stepped before the state runs, so the `busy` flags it tests belong to this frame.
// After the end the state is kDone, which falls to the default case, so true is not returned
// again.
bool cSelectMenu::Update()
{
    for (int i = 0; i < count; ++i)
        entries[i].StepFrame();
    bool finished = false;
    switch (state) {
    case kSlideIn:
        SlideIn();
        break;
    case kReady:
        WaitForFirstKey();
        break;
    case kSelect:
        // Select and the states after it index the entries with `chosen`, which has no valid value
        // in an empty menu.
        if (count == 0)
            finished = FinishEmpty();
        else
            Select();
        break;
    case kLeave:
        Leave();
        break;
    case kSettle:
        Settle();
        break;
    case kFinish:
        finished = Finish();
        break;
    default:
        break;
    }
    StepCursor();
    return finished;
}

void cSelectMenu::SlideIn()
{
    for (int i = 0; i < count; ++i) {
        entries[i].SlideInTo(homes[i][0], homes[i][1]);
    }
    state = kReady;
}

void cSelectMenu::WaitForFirstKey()
{
    // All entries start their slide in the same frame, so entry 0 stands for the whole column. An
    // empty menu has nothing to wait for.
    if (count > 0 && entries[0].busy)
        return;
    for (int i = 0; i < count; ++i) {
        labels[i].Show();
        labels[i].Update();
    }
    // This key press only brings up the cursor. Select first runs in the next frame, so the press
    // is not handled as a confirm here.
    if (!(IsUpTriggered() || IsDownTriggered() || IsZTriggered() || IsXTriggered()))
        return;
    cursor.Show();
    labels[0].color = kChosenLabelColor;
    labels[0].Layout();
    cursor.SetScript(AnmPulse64);
    state = kSelect;
}

void cSelectMenu::Select()
{
    if (IsUpRepeated())
        MoveCursor(-1);
    else if (IsDownRepeated())
        MoveCursor(+1);
    // The glide ends one frame after the tween reached its end; until then keys other than
    // Up and Down are ignored.
    if (cursorTween.doneCounter != 0) {
        // The tween advances in StepCursor, later in the frame, so each step it computes reaches
        // the cursor here one frame later.
        cursor.SetPosition(cursorTween.current.x, cursorTween.current.y);
        return;
    }
    if (IsZTriggered()) {
        PlaySe(kConfirmSound);
        state = kLeave;
    } else if (IsXTriggered()) {
        // The cursor jumps to the last entry without a glide. With three entries `chosen` becomes
        // 2, the same result as confirming that entry, so the owner cannot tell the two apart.
        chosen = count - 1;
        cursor.SetPosition(entries[chosen].position);
        RecolorLabels();
        PlaySe(kCancelSound);
        state = kLeave;
    }
}

// A menu without entries ignores Up and Down, and finishes at the first confirm (entry 0)
// or cancel (-1, the last of no entries).
bool cSelectMenu::FinishEmpty()
{
    if (IsZTriggered()) {
        chosen = 0;
        PlaySe(kConfirmSound);
    } else if (IsXTriggered()) {
        chosen = -1;
        PlaySe(kCancelSound);
    } else {
        return false;
    }
    // Goes straight to kDone, past the settling and fading states, because those use
    // entries[chosen] and `chosen` may be -1.
    cursor.Hide();
    state = kDone;
    return true;
}

// Expects a step of -1 or +1 and at least one entry. With three entries, Up from 0 gives -1 and
// wraps to 2, and Down from 2 gives 3 and wraps to 0. With a single entry `chosen` comes back
// unchanged, so no sound plays.
void cSelectMenu::MoveCursor(int step)
{
    const int previous = chosen;
    chosen += step;
    if (chosen < 0)
        chosen = count - 1;
    else if (chosen > count - 1)
        chosen = 0;
    if (chosen != previous)
        PlaySe(kMoveSound);
    GlideCursor();
    RecolorLabels();
}

void cSelectMenu::GlideCursor()
{
    // The path starts where the cursor is now, not at the previous entry, so a key pressed during
    // a glide redirects it without a jump.
    const cCharLayer& target = entries[chosen];
    cursorTween.SetPath({ cursor.position[0], cursor.position[1], cursor.position[2], 1.0f },
        { target.position[0], target.position[1], target.position[2], 1.0f }, kGlideSteps, kCurveMode);
}

void cSelectMenu::RecolorLabels()
{
    for (int i = 0; i < count; ++i) {
        const std::uint32_t wanted = i == chosen ? kChosenLabelColor : kOtherLabelColor;
        // Labels that already have their colour are not laid out again. The first move also turns
        // the untouched labels from white to grey; later moves change just the old and the new
        // choice.
        if (labels[i].color == wanted)
            continue;
        labels[i].color = wanted;
        labels[i].Layout();
    }
}

void cSelectMenu::Leave()
{
    for (int i = 0; i < count; ++i) {
        // The chosen entry keeps its place, label and cursor until Settle fades them.
        if (i == chosen)
            continue;
        entries[i].SlideOutFrom(homes[i][0], homes[i][1]);
        labels[i].Hide();
        labels[i].Update();
    }
    state = kSettle;
}

bool cSelectMenu::OthersBusy() const
{
    for (int i = 0; i < count; ++i) {
        // The chosen entry is left out because it does not slide. In a menu of one entry this is
        // false at once.
        if (i != chosen && entries[i].busy)
            return true;
    }
    return false;
}

void cSelectMenu::Settle()
{
    if (OthersBusy())
        return;
    // Counting begins once the others are at rest: 21 calls return here and the 22nd starts the
    // fade.
    if (++waitCounter < kSettleFrames)
        return;
    waitCounter = 0;
    // The pulse is stopped first, so that no script keeps running on the cursor during its fade.
    cursor.SetScript(nullptr);
    cursor.StartFade(255, 0, kFadeStepFrames);
    entries[chosen].StartFade(255, 0, kFadeStepFrames);
    labels[chosen].Hide();
    state = kFinish;
}

bool cSelectMenu::Finish()
{
    // Only the entry is polled, since the cursor's fade was started in the same frame with the
    // same length.
    if (entries[chosen].busy)
        return false;
    state = kDone;
    return true;
}

void cSelectMenu::StepCursor()
{
    cursor.StepFrame();
    cursorTween.FrameUpdate();
}

void DeleteSelectMenu(cSelectMenu* menu)
{
    delete menu;
}
