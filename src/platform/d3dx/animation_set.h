#pragma once

#include "platform/d3dx/animation_quaternion.h"
#include "platform/d3dx/math.h"
#include "platform/d3dx/xfile_document.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dx {

// A keyframed animation set: per animated frame (a channel) its scale, rotation and
// translation keys, at times in ticks. Immutable once made; controllers and their clones
// share it.
class AnimationSet {
public:
    struct Channel {
        std::string target; // the frame name
        std::vector<xfile::Key<Vec3>> scale;
        std::vector<xfile::Key<Quaternion>> rotation;
        std::vector<xfile::Key<Vec3>> translation;
    };

    // A channel's pose at one time. Components without keys are absent; the controller takes
    // them from the frame's own matrix.
    struct Sample {
        Vec3 scale { 1, 1, 1 };
        Quaternion rotation;
        Vec3 translation;
        bool hasScale = false;
        bool hasRotation = false;
        bool hasTranslation = false;
    };

    AnimationSet(std::string name, double ticksPerSecond, std::vector<Channel> channels);
    static AnimationSet FromFile(const xfile::AnimationSetData& data, uint32_t ticksPerSecond);

    const char* GetName() const { return name_.c_str(); }
    double GetSourceTicksPerSecond() const { return ticksPerSecond_; }
    uint32_t GetNumAnimations() const { return static_cast<uint32_t>(channels_.size()); }
    // Null past the last channel.
    const char* GetAnimationName(uint32_t channel) const;

    // The time of the last key of any channel, in seconds.
    double GetPeriod() const { return period_; }
    // The position wrapped into [0, period); 0 for an empty set.
    double GetPeriodicPosition(double position) const;
    // Keys are held before the first and after the last; between keys scale and translation
    // are interpolated linearly and rotation spherically.
    Sample GetSRT(double periodicPosition, uint32_t channel) const;

private:
    std::string name_;
    double ticksPerSecond_;
    std::vector<Channel> channels_;
    double period_ = 0;
};

} // namespace dx
