/*
 * Plays scripts of timed commands on an object's properties. Each update runs the commands due at
 * the current frame, counts the frame up, then advances the channels and the path, so a tween
 * takes its first step in the update that starts it. Changes go through the virtual property
 * methods, which a derived object turns into changes of its sprite. A script that stops leaves no
 * cursor, and from the next update on its unfinished tweens and path stand still too.
 */
#include "ui/obj_anm.h"

#include "ui/anm_numbers.h"
#include "ui/obj2d.h"

#include <algorithm>

namespace {

using Property = void (cObjAnm::*)(float);

// What a channel does each frame while it runs: call a property operation with its delta,
// or add its delta to another channel's delta.
struct ChannelRule {
    // Null for a channel that feeds another one.
    Property apply;
    // The channel whose delta grows; read only when `apply` is null, hence -1 elsewhere.
    int accelerates;
};

// Indexed by channel number, so the rows have to stay in the order of the channel constants.
constexpr ChannelRule kChannelRules[kAnmChannelCount] = {
    { &cObjAnm::AddX, -1 },
    { &cObjAnm::AddY, -1 },
    { nullptr, kAnmChannelX },
    { nullptr, kAnmChannelY },
    { &cObjAnm::AddScaleX, -1 },
    { &cObjAnm::AddScaleY, -1 },
    { &cObjAnm::AddRotation, -1 },
    { nullptr, kAnmChannelRotation },
    { &cObjAnm::Reserved21, -1 },
    { &cObjAnm::Reserved22, -1 },
    { &cObjAnm::Reserved23, -1 },
    { &cObjAnm::AddAlpha, -1 },
    { &cObjAnm::AddAlphaRef, -1 },
};

// The property operation a set command calls, or null.
Property SetterOf(std::int32_t op)
{
    // Pointers to virtual methods still dispatch, so calling one on a cObj2D runs its override.
    switch (op) {
    case kAnmSetX:
        return &cObjAnm::SetX;
    case kAnmSetY:
        return &cObjAnm::SetY;
    case kAnmSetScaleX:
        return &cObjAnm::SetScaleX;
    case kAnmSetScaleY:
        return &cObjAnm::SetScaleY;
    case kAnmSetRotation:
        return &cObjAnm::SetRotation;
    case kAnmSetVisible:
        return &cObjAnm::SetVisible;
    case kAnmSetReserved9:
        return &cObjAnm::Reserved9;
    case kAnmSetReserved10:
        return &cObjAnm::Reserved10;
    case kAnmSetReserved11:
        return &cObjAnm::Reserved11;
    case kAnmSetReserved12:
        return &cObjAnm::Reserved12;
    case kAnmSetAlpha:
        return &cObjAnm::SetAlpha;
    case kAnmSetAlphaRef:
        return &cObjAnm::SetAlphaRef;
    case kAnmReserved25:
        return &cObjAnm::Reserved25;
    default:
        return nullptr;
    }
}

// The channel a tween command starts, or -1.
int ChannelOf(std::int32_t op)
{
    switch (op) {
    case kAnmTweenX:
        return kAnmChannelX;
    case kAnmTweenY:
        return kAnmChannelY;
    case kAnmTweenScaleX:
        return kAnmChannelScaleX;
    case kAnmTweenScaleY:
        return kAnmChannelScaleY;
    case kAnmTweenRotation:
        return kAnmChannelRotation;
    case kAnmAccelX:
        return kAnmChannelAccelX;
    case kAnmAccelY:
        return kAnmChannelAccelY;
    case kAnmAccelRotation:
        return kAnmChannelAccelRotation;
    case kAnmTweenReserved21:
        return kAnmChannelReserved21;
    case kAnmTweenReserved22:
        return kAnmChannelReserved22;
    case kAnmTweenReserved23:
        return kAnmChannelReserved23;
    case kAnmTweenAlpha:
        return kAnmChannelAlpha;
    case kAnmTweenAlphaRef:
        return kAnmChannelAlphaRef;
    default:
        return -1;
    }
}

} // namespace

void cObjAnm::SetScript(const AnmCommand* script)
{
    // Starts from frame 0 and drops running tweens, but leaves the properties at their present
    // values. A null script switches the animation off.
    scriptStart = script;
    cursor = script;
    frameCounter = 0;
    ResetAnimation();
}

void cObjAnm::ResetAnimation()
{
    // Zero frames is enough to stop a channel; StartChannel writes a new delta before it runs
    // again.
    for (AnmChannel& channel : channels)
        channel.frames = 0;
    pathCount = 0;
    pathLeft = 0;
    path.Clear();
    pathTargetX = 0.0f;
    pathTargetY = 0.0f;
}

void cObjAnm::UpdateAnimation()
{
    if (!cursor)
        return;
    RunDueCommands();
    CountUpFrames(frameCounter);
    StepChannels();
    StepPath();
}

void cObjAnm::BuildPath(
    float startX, float startY, float controlX, float controlY, float endX, float endY, std::int32_t count)
{
    // A negative count becomes 0, which makes an empty path that StepPath never enters.
    pathCount = std::clamp(count, 0, kAnmMaxPathPoints);
    path.Start({ startX, startY }, { controlX, controlY }, { endX, endY }, pathCount);
}

// Every command due at this frame, in array order. A loop restarts the scan at once; a loop
// met a second time in one update (a loop at frame 0) ends the scan, and the script starts
// over in the next update.
void cObjAnm::RunDueCommands()
{
    bool looped = false;
    // Tests for equality, so a command whose frame has already passed would never run and would
    // block those behind it. Scripts have to be sorted by frame.
    while (cursor && cursor->frame == frameCounter) {
        const AnmCommand& command = *cursor;
        switch (command.op) {
        case kAnmLoop:
            cursor = scriptStart;
            // After a first loop the commands of frame 0 run in this same update. After a second
            // one the -1 is counted up to 0 at the end of the scan, ready for the next update.
            // Running channels carry on across a loop.
            frameCounter = looped ? -1 : 0;
            if (looped)
                return;
            looped = true;
            break;
        case kAnmStop:
            cursor = nullptr;
            return;
        case kAnmReservedStop:
            Reserved0(command.value);
            cursor = nullptr;
            return;
        default:
            // Moved on before the command runs, so that a property method which sets a new script
            // keeps its cursor.
            ++cursor;
            RunCommand(command);
            break;
        }
    }
}

void cObjAnm::RunCommand(const AnmCommand& command)
{
    // An op belongs to one group: setters are tried first, then channels, then the path commands.
    // An unknown op is ignored.
    if (const Property set = SetterOf(command.op)) {
        (this->*set)(command.value);
        return;
    }
    const int channel = ChannelOf(command.op);
    if (channel >= 0) {
        StartChannel(static_cast<AnmChannelIndex>(channel), command);
        return;
    }
    switch (command.op) {
    case kAnmPath:
        StartPath(command.count);
        break;
    case kAnmPathTargetX:
        pathTargetX = command.value;
        break;
    case kAnmPathTargetY:
        pathTargetY = command.value;
        break;
    default:
        break;
    }
}

void cObjAnm::StartChannel(AnmChannelIndex channel, const AnmCommand& command)
{
    // Replaces whatever the channel was still doing; the rest of an earlier tween is dropped, not
    // added.
    channels[channel].delta = TweenStep(command.value, command.count);
    channels[channel].frames = command.count;
}

void cObjAnm::StartPath(std::int32_t count)
{
    const float startX = owner ? owner->position[0] : 0.0f;
    const float startY = owner ? owner->position[1] : 0.0f;
    // The target serves as both control and end point. Its commands have to stand before the path
    // command in the script; a coordinate not set since SetScript is 0.
    BuildPath(startX, startY, pathTargetX, pathTargetY, pathTargetX, pathTargetY, count);
    // Takes the clamped count that BuildPath stored, not the one asked for.
    pathLeft = pathCount;
}

void cObjAnm::StepChannels()
{
    for (int i = 0; i < kAnmChannelCount; ++i) {
        AnmChannel& channel = channels[i];
        if (channel.frames > 0) {
            const ChannelRule& rule = kChannelRules[i];
            // With an X delta of 2 and an acceleration of 1, x moves by 2, 3, then 4: the X
            // channel is stepped before the one that feeds it. The fed channel moves nothing
            // unless it has frames of its own.
            if (rule.apply)
                (this->*rule.apply)(channel.delta);
            else
                channels[rule.accelerates].delta += channel.delta;
        }
        CountDownFrames(channel.frames);
    }
}

void cObjAnm::StepPath()
{
    if (pathLeft <= 0)
        return;
    --pathLeft;
    const AnmPoint p = path.Next();
    // Sets absolute positions after the channels have run, so while a path lasts it overrides any
    // X or Y tween.
    SetX(p.x);
    SetY(p.y);
}
