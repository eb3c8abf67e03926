/*
 * Samples keyframes at a given time. The constructor derives the period from the last keys; a
 * caller wraps its position with GetPeriodicPosition and passes the result to GetSRT, which
 * converts seconds to ticks and interpolates each component that has keys. Key lists must be in
 * ascending time order, as both the period and the key search depend on it.
 */
#include "platform/d3dx/animation_set.h"

#include <algorithm>
#include <cmath>

namespace dx {

namespace {

Vec3 Lerp(const Vec3& a, const Vec3& b, float t)
{
    return a + (b - a) * t;
}
Quaternion Interpolate(const Quaternion& a, const Quaternion& b, float t)
{
    return QuaternionSlerp(a, b, t);
}
Vec3 Interpolate(const Vec3& a, const Vec3& b, float t)
{
    return Lerp(a, b, t);
}

// Needs at least one key, which GetSRT checks. T selects the Interpolate overload: slerp for
// rotations, linear for vectors.
template <typename T> T SampleKeys(const std::vector<xfile::Key<T>>& keys, double tick)
{
    if (tick <= keys.front().time)
        return keys.front().value;
    if (tick >= keys.back().time)
        return keys.back().value;
    // The end checks above leave tick strictly between the first and last key, so next and the key
    // before it both exist. Keys at 0, 10, 30 and tick 15 give prev 10, next 30 and s = 5 / 20 =
    // 0.25.
    auto next = std::upper_bound(keys.begin(), keys.end(), tick,
        [](double t, const xfile::Key<T>& k) { return t < static_cast<double>(k.time); });
    auto prev = next - 1;
    double span = static_cast<double>(next->time) - prev->time;
    float s = span > 0 ? static_cast<float>((tick - prev->time) / span) : 0.0f;
    return Interpolate(prev->value, next->value, s);
}

template <typename T> uint32_t LastTime(const std::vector<xfile::Key<T>>& keys)
{
    return keys.empty() ? 0 : keys.back().time;
}

} // namespace

AnimationSet::AnimationSet(std::string name, double ticksPerSecond, std::vector<Channel> channels)
    : name_(std::move(name))
    , ticksPerSecond_(ticksPerSecond)
    , channels_(std::move(channels))
{
    uint32_t last = 0;
    for (const Channel& c : channels_)
        last = std::max({ last, LastTime(c.scale), LastTime(c.rotation), LastTime(c.translation) });
    // A rate of 0 gives period 0, which pins every position to 0.
    period_ = ticksPerSecond_ > 0 ? last / ticksPerSecond_ : 0.0;
}

AnimationSet AnimationSet::FromFile(const xfile::AnimationSetData& data, uint32_t ticksPerSecond)
{
    std::vector<Channel> channels;
    for (const xfile::AnimationData& a : data.animations)
        channels.push_back({ a.frameName, a.scaleKeys, a.rotationKeys, a.translationKeys });
    return AnimationSet(data.name, ticksPerSecond, std::move(channels));
}

const char* AnimationSet::GetAnimationName(uint32_t channel) const
{
    return channel < channels_.size() ? channels_[channel].target.c_str() : nullptr;
}

double AnimationSet::GetPeriodicPosition(double position) const
{
    if (period_ <= 0)
        return 0.0;
    // fmod keeps the sign of position, hence the shift: with period 2, 5 becomes 1 and -0.5
    // becomes 1.5. Exactly 2 wraps to 0, the start.
    double p = std::fmod(position, period_);
    return p < 0 ? p + period_ : p;
}

AnimationSet::Sample AnimationSet::GetSRT(double periodicPosition, uint32_t channel) const
{
    Sample s;
    if (channel >= channels_.size())
        return s;
    const Channel& c = channels_[channel];
    double tick = periodicPosition * ticksPerSecond_;
    // The assignment is intended: it records whether keys exist and keeps SampleKeys off an empty
    // list.
    if ((s.hasScale = !c.scale.empty()))
        s.scale = SampleKeys(c.scale, tick);
    if ((s.hasRotation = !c.rotation.empty()))
        s.rotation = SampleKeys(c.rotation, tick);
    if ((s.hasTranslation = !c.translation.empty()))
        s.translation = SampleKeys(c.translation, tick);
    return s;
}

} // namespace dx
