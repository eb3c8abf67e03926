#pragma once

#include "ui/anm_path.h"
#include "ui/anm_script.h"

#include <cstdint>

class cObj2D;

// A per-frame tween of one property: `delta` applied each frame while `frames` is above 0.
struct AnmChannel {
    float delta = 0.0f;
    std::int32_t frames = 0;
};

// The tween channels, in the order in which they are applied each frame.
enum AnmChannelIndex : int {
    kAnmChannelX,
    kAnmChannelY,
    kAnmChannelAccelX, // changes the x channel's delta
    kAnmChannelAccelY,
    kAnmChannelScaleX,
    kAnmChannelScaleY,
    kAnmChannelRotation,
    kAnmChannelAccelRotation,
    kAnmChannelReserved21,
    kAnmChannelReserved22,
    kAnmChannelReserved23,
    kAnmChannelAlpha,
    kAnmChannelAlphaRef,
    kAnmChannelCount,
};

// Longest path of the path command.
inline constexpr std::int32_t kAnmMaxPathPoints = 1000;

// The property interface of every 2D object, and the interpreter of its animation script.
// Each of the 28 virtual operations takes one float and sets or adds one property; here they
// all do nothing (the reserved ones do nothing in every class). Objects are never deleted
// through this base.
class cObjAnm {
public:
    virtual void Reserved0(float) { }
    virtual void SetX(float) { }
    virtual void SetY(float) { }
    virtual void SetScaleX(float) { }
    virtual void SetScaleY(float) { }
    virtual void Reserved5(float) { }
    virtual void Reserved6(float) { }
    virtual void SetRotation(float) { } // degrees
    virtual void SetVisible(float) { } // 0 hides, anything else shows
    virtual void Reserved9(float) { }
    virtual void Reserved10(float) { }
    virtual void Reserved11(float) { }
    virtual void Reserved12(float) { }
    virtual void SetAlpha(float) { } // 0-255, truncated, low 8 bits
    virtual void AddX(float) { }
    virtual void AddY(float) { }
    virtual void AddScaleX(float) { }
    virtual void AddScaleY(float) { }
    virtual void Reserved18(float) { }
    virtual void Reserved19(float) { }
    virtual void AddRotation(float) { }
    virtual void Reserved21(float) { }
    virtual void Reserved22(float) { }
    virtual void Reserved23(float) { }
    virtual void AddAlpha(float) { }
    virtual void Reserved25(float) { }
    virtual void SetAlphaRef(float) { }
    virtual void AddAlphaRef(float) { }

    // Starts a script: start and cursor at its first command, counter 0, channels and path
    // cleared.
    void SetScript(const AnmCommand* script);
    // Stops every channel and empties the path; the script itself is left as it is.
    void ResetAnimation();
    // One frame: the commands due at this frame, then one step of every channel and of the
    // path. Nothing at all while no script runs.
    void UpdateAnimation();
    // The path from start over control to end, of `count` points (at most 1000).
    void BuildPath(float startX, float startY, float controlX, float controlY, float endX, float endY,
        std::int32_t count);
    // Whether a script is running; owners poll it to wait for an effect's end.
    bool IsAnimating() const { return cursor != nullptr; }

    cObj2D* owner = nullptr; // the object this is the base of; the path starts at its position
    const AnmCommand* scriptStart = nullptr; // target of the loop command
    const AnmCommand* cursor = nullptr; // next command; null = no script running
    std::int32_t frameCounter = 0; // frames since the start or the last loop
    AnmChannel channels[kAnmChannelCount];
    float pathTargetX = 0.0f; // end of the next path command
    float pathTargetY = 0.0f;
    std::int32_t pathCount = 0; // points in the path
    std::int32_t pathLeft = 0; // points still to be taken, one a frame
    cQuadraticPath path;

protected:
    cObjAnm() = default;
    cObjAnm(const cObjAnm&) = default;
    cObjAnm& operator=(const cObjAnm&) = default;
    ~cObjAnm() = default;

private:
    void RunDueCommands();
    void RunCommand(const AnmCommand& command);
    void StartChannel(AnmChannelIndex channel, const AnmCommand& command);
    void StartPath(std::int32_t count);
    void StepChannels();
    void StepPath();
};
