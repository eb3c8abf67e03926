/*
 * Turns track state into frame matrices. The constructor decomposes each output's matrix into a
 * fallback pose and resolves frame names to channel indices, so playback compares no strings. The
 * track setters only change stored state; matrices are written in AdvanceTime, which first moves
 * the enabled tracks and then has WriteOutput sample and blend them for each output. The matrices
 * are reached through plain pointers, so they must stay valid for as long as AdvanceTime is
 * called.
 */
#include "platform/d3dx/animation_controller.h"

namespace dx {

AnimationController::AnimationController(std::vector<std::shared_ptr<const AnimationSet>> sets,
    std::vector<Output> outputs, uint32_t maxTracks, uint32_t maxEvents)
    : sets_(std::move(sets))
    , outputs_(std::move(outputs))
    , tracks_(maxTracks)
    , maxEvents_(maxEvents)
{
    // Taken before any AdvanceTime overwrites the matrices, since these poses stand in for
    // components without keys. Each matrix pointer is dereferenced here and must not be null.
    for (const Output& o : outputs_) {
        Decomposed d;
        MatrixDecompose(*o.matrix, &d);
        bindPose_.push_back(d);
    }
    BindChannels();
    if (!tracks_.empty() && !sets_.empty()) {
        tracks_[0].set = 0;
        tracks_[0].desc.enable = true;
    }
}

void AnimationController::BindChannels()
{
    channelOf_.assign(sets_.size(), std::vector<int>(outputs_.size(), -1));
    for (size_t s = 0; s < sets_.size(); ++s) {
        // Counts down so that the lowest index is written last: channels 1 and 4 with the same
        // name leave 1.
        for (uint32_t c = sets_[s]->GetNumAnimations(); c-- > 0;) {
            for (size_t o = 0; o < outputs_.size(); ++o)
                if (outputs_[o].name == sets_[s]->GetAnimationName(c))
                    channelOf_[s][o] = static_cast<int>(c); // the first channel of a frame wins
        }
    }
}

const AnimationSet* AnimationController::GetAnimationSet(uint32_t index) const
{
    return index < sets_.size() ? sets_[index].get() : nullptr;
}

std::unique_ptr<AnimationController> AnimationController::Clone(
    uint32_t maxOutputs, uint32_t maxSets, uint32_t maxTracks, uint32_t maxEvents) const
{
    if (maxOutputs < outputs_.size() || maxSets < sets_.size() || maxTracks == 0)
        return nullptr;
    std::unique_ptr<AnimationController> c(new AnimationController());
    c->sets_ = sets_;
    c->outputs_ = outputs_;
    // Copied, not decomposed again: the shared matrices may by now hold an animated pose.
    c->bindPose_ = bindPose_;
    c->channelOf_ = channelOf_;
    c->tracks_ = tracks_;
    c->tracks_.resize(maxTracks);
    c->maxEvents_ = maxEvents;
    c->time_ = time_;
    return c;
}

gpu::Result AnimationController::SetTrackAnimationSet(uint32_t track, const AnimationSet* set)
{
    if (track >= tracks_.size())
        return gpu::kInvalidCall;
    // Matched by address, not by name. A null set skips the search and leaves -1, which
    // WriteOutput takes as no set.
    int index = -1;
    for (size_t s = 0; s < sets_.size() && set; ++s)
        if (sets_[s].get() == set)
            index = static_cast<int>(s);
    if (set && index < 0)
        return gpu::kInvalidCall;
    tracks_[track].set = index;
    return gpu::kOk;
}

const AnimationSet* AnimationController::GetTrackAnimationSet(uint32_t track) const
{
    if (track >= tracks_.size() || tracks_[track].set < 0)
        return nullptr;
    return sets_[tracks_[track].set].get();
}

gpu::Result AnimationController::SetTrackPosition(uint32_t track, double position)
{
    if (track >= tracks_.size())
        return gpu::kInvalidCall;
    tracks_[track].desc.position = position;
    return gpu::kOk;
}

gpu::Result AnimationController::SetTrackSpeed(uint32_t track, float speed)
{
    if (track >= tracks_.size())
        return gpu::kInvalidCall;
    tracks_[track].desc.speed = speed;
    return gpu::kOk;
}

gpu::Result AnimationController::SetTrackWeight(uint32_t track, float weight)
{
    if (track >= tracks_.size())
        return gpu::kInvalidCall;
    tracks_[track].desc.weight = weight;
    return gpu::kOk;
}

gpu::Result AnimationController::SetTrackEnable(uint32_t track, bool enable)
{
    if (track >= tracks_.size())
        return gpu::kInvalidCall;
    tracks_[track].desc.enable = enable;
    return gpu::kOk;
}

gpu::Result AnimationController::GetTrackDesc(uint32_t track, TrackDesc* out) const
{
    if (track >= tracks_.size())
        return gpu::kInvalidCall;
    *out = tracks_[track].desc;
    return gpu::kOk;
}

gpu::Result AnimationController::SetTrackDesc(uint32_t track, const TrackDesc& desc)
{
    if (track >= tracks_.size())
        return gpu::kInvalidCall;
    tracks_[track].desc = desc;
    return gpu::kOk;
}

gpu::Result AnimationController::AdvanceTime(double seconds)
{
    time_ += seconds;
    // Tracks move before the outputs are written, so the matrices show the new time. Passing 0
    // seconds applies changed track settings without moving a track.
    for (Track& t : tracks_)
        if (t.desc.enable)
            t.desc.position += seconds * t.desc.speed;
    for (size_t o = 0; o < outputs_.size(); ++o)
        WriteOutput(o);
    return gpu::kOk;
}

void AnimationController::WriteOutput(size_t output)
{
    const Decomposed& bind = bindPose_[output];
    Decomposed blended;
    float total = 0.0f;
    for (const Track& t : tracks_) {
        // An enabled track of weight 0 still advances in AdvanceTime and is only left out of the
        // blend. Skipping it also keeps the division by total below away from 0.
        if (!t.desc.enable || t.set < 0 || t.desc.weight <= 0.0f)
            continue;
        int channel = channelOf_[t.set][output];
        if (channel < 0)
            continue;
        const AnimationSet& set = *sets_[t.set];
        AnimationSet::Sample s
            = set.GetSRT(set.GetPeriodicPosition(t.desc.position), static_cast<uint32_t>(channel));
        Decomposed pose { s.hasScale ? s.scale : bind.scale, s.hasRotation ? s.rotation : bind.rotation,
            s.hasTranslation ? s.translation : bind.translation };
        // Dividing by the total so far gives the weighted mean without summing the weights first.
        // Weights 1, 1, 2 give f = 1, 1/2, 1/2, so scale and translation end with shares of 1/4,
        // 1/4, 1/2.
        total += t.desc.weight;
        float f = t.desc.weight / total;
        // The first contributing track has f = 1 and replaces the default pose, which therefore
        // never enters the mean.
        if (f >= 1.0f) {
            blended = pose;
            continue;
        }
        blended.scale = blended.scale + (pose.scale - blended.scale) * f;
        blended.rotation = QuaternionSlerp(blended.rotation, pose.rotation, f);
        blended.translation = blended.translation + (pose.translation - blended.translation) * f;
    }
    if (total > 0.0f)
        *outputs_[output].matrix = MatrixCompose(blended);
}

} // namespace dx
