#pragma once

#include "platform/d3dx/animation_quaternion.h"
#include "platform/d3dx/animation_set.h"
#include "platform/d3dx/math.h"
#include "platform/gpu/types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dx {

struct TrackDesc {
    uint32_t priority = 0;
    float weight = 1.0f;
    float speed = 1.0f;
    double position = 0.0; // seconds
    bool enable = false;
};

// Plays animation sets on tracks into the matrices of named frames (the outputs). Each
// AdvanceTime moves every enabled track and then writes each output that at least one enabled
// track animates: the weighted mean of those tracks' poses (scale and translation averaged,
// rotations slerped), weights taken relative to their sum. Outputs no enabled track animates
// keep whatever they hold. Components a set has no keys for come from the output's matrix as
// it was when the controller was made.
class AnimationController {
public:
    struct Output {
        std::string name;
        Matrix* matrix = nullptr;
    };

    static constexpr uint32_t kDefaultTracks = 2;

    // Track 0 plays set 0 (when there is one), enabled, weight 1, speed 1, at 0; the other
    // tracks have no set and are disabled.
    AnimationController(std::vector<std::shared_ptr<const AnimationSet>> sets, std::vector<Output> outputs,
        uint32_t maxTracks = kDefaultTracks, uint32_t maxEvents = 0);

    uint32_t GetNumAnimationSets() const { return static_cast<uint32_t>(sets_.size()); }
    // Null past the last set.
    const AnimationSet* GetAnimationSet(uint32_t index) const;
    uint32_t GetMaxNumAnimationOutputs() const { return static_cast<uint32_t>(outputs_.size()); }
    uint32_t GetMaxNumAnimationSets() const { return static_cast<uint32_t>(sets_.size()); }
    uint32_t GetMaxNumTracks() const { return static_cast<uint32_t>(tracks_.size()); }
    uint32_t GetMaxNumEvents() const { return maxEvents_; }

    // A controller over the same sets and the same output matrices, with a copy of the tracks
    // (tracks beyond maxTracks dropped, new ones disabled). Null when the limits cannot hold
    // this controller's outputs or sets, or maxTracks is 0.
    std::unique_ptr<AnimationController> Clone(
        uint32_t maxOutputs, uint32_t maxSets, uint32_t maxTracks, uint32_t maxEvents) const;

    // Track operations fail with kInvalidCall for a track past the last, or a set that is not
    // one of this controller's (null clears the track's set).
    gpu::Result SetTrackAnimationSet(uint32_t track, const AnimationSet* set);
    const AnimationSet* GetTrackAnimationSet(uint32_t track) const;
    gpu::Result SetTrackPosition(uint32_t track, double position);
    gpu::Result SetTrackSpeed(uint32_t track, float speed);
    gpu::Result SetTrackWeight(uint32_t track, float weight);
    gpu::Result SetTrackEnable(uint32_t track, bool enable);
    gpu::Result GetTrackDesc(uint32_t track, TrackDesc* out) const;
    gpu::Result SetTrackDesc(uint32_t track, const TrackDesc& desc);

    gpu::Result AdvanceTime(double seconds);
    double GetTime() const { return time_; }

private:
    struct Track {
        int set = -1;
        TrackDesc desc;
    };

    AnimationController() = default;
    void BindChannels();
    void WriteOutput(size_t output);

    std::vector<std::shared_ptr<const AnimationSet>> sets_;
    std::vector<Output> outputs_;
    std::vector<Decomposed> bindPose_;
    std::vector<std::vector<int>> channelOf_; // [set][output] -> channel, or -1
    std::vector<Track> tracks_;
    uint32_t maxEvents_ = 0;
    double time_ = 0;
};

} // namespace dx
