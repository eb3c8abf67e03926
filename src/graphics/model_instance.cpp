/*
 * Gives each object its own motion state and pose on top of a cModelData it only borrows, so the
 * model must outlive the attachment. Attaching takes the skinned path when the model has a frame
 * root, else the static one. Advance sets the blend weights, moves the cloned controller, then
 * walks the frames to fill the palette. The frames are shared by the model's instances, so that
 * walk must directly follow this instance's own controller step.
 */
#include "graphics/model_instance.h"

cModelInstance::cModelInstance()
{
    ResetFields();
}

cModelInstance::~cModelInstance()
{
    Release();
}

void cModelInstance::ResetFields()
{
    colour = { 1, 1, 1, 1 };
    drawColour = { 1, 1, 1, 1 };
    controller.reset();
    skinnedEffect = nullptr;
    frameRoot = nullptr;
    mesh = nullptr;
    meshGpu = nullptr;
    workBufferCapacity = 0;
    materialCount = 0;
    currentMotion = 0;
    previousMotion = 0;
    stopped = 0;
    boundingCentre = {};
    boundingRadius = 0.0f;
}

void cModelInstance::AttachData(cModelData* model)
{
    if (!model)
        return;
    // The model's sphere in the file's pose, whatever pose other objects left in its frames.
    boundingCentre = model->bindCentre;
    boundingRadius = model->bindRadius;
    if (model->frameRoot)
        AttachSkinned(model);
    else
        AttachStatic(model);
}

void cModelInstance::AttachSkinned(cModelData* model)
{
    frameRoot = model->frameRoot;
    workBufferCapacity = model->workBufferCapacity;
    workBuffer.assign(workBufferCapacity, dx::Matrix::Identity());
    // One slot per frame id. The joint entries below point into this vector, so it must have its
    // full size first and must not be resized while they are in use.
    palette.assign(static_cast<size_t>(model->frameCount), dx::Matrix::Identity());
    if (model->controller)
        CloneMotions(*model->controller);
    for (auto& [name, entry] : model->frameNames)
        frameMatrices[name]
            = FrameMatrixEntry { entry.frame, &palette[entry.frame->frameId], dx::Matrix::Identity() };
    UpdateFrameMatrices(frameRoot, dx::Matrix::Identity());
}

void cModelInstance::AttachStatic(cModelData* model)
{
    // The handles are copied without raising their use counts; the model keeps the textures alive.
    textureHandles = model->textureHandles;
    materialCount = model->materialCount;
    mesh = model->wholeMesh.get();
    meshGpu = model->wholeMeshGpu.get();
}

void cModelInstance::CloneMotions(const dx::AnimationController& source)
{
    uint32_t n = source.GetNumAnimationSets();
    controller = source.Clone(source.GetMaxNumAnimationOutputs(), source.GetMaxNumAnimationSets(),
        source.GetMaxNumTracks(), source.GetMaxNumEvents());
    if (!controller)
        return;
    for (uint32_t i = 0; i < n; ++i) {
        MotionEntry m;
        m.set = controller->GetAnimationSet(i);
        motions.push_back(m);
    }
}

bool cModelInstance::SetMotionSpeed(unsigned index, float duration)
{
    if (index >= motions.size() || !(duration > 0.0f))
        return false;
    MotionEntry& m = motions[index];
    m.remaining = duration;
    m.duration = duration;
    // A period of 2 s played in 0.5 s gives speed 4. The controller receives it at the next
    // ChangeMotion with this index, even when that motion is already current.
    m.trackSpeed = static_cast<float>(m.set->GetPeriod() / duration);
    return true;
}

bool cModelInstance::ChangeMotion(unsigned index)
{
    if (index >= motions.size() || !controller)
        return false;
    MotionEntry& next = motions[index];
    controller->SetTrackSpeed(0, next.trackSpeed);
    if (static_cast<int32_t>(index) == currentMotion)
        return false;
    // Track 0 is read before it is rewound, so track 1 carries the old motion on from its position
    // and weight. The remaining time is not refilled here: replaying a one-shot motion needs
    // SetMotionSpeed first.
    dx::TrackDesc desc;
    controller->GetTrackDesc(0, &desc);
    controller->SetTrackAnimationSet(1, motions[currentMotion].set);
    controller->SetTrackDesc(1, desc);
    controller->SetTrackAnimationSet(0, next.set);
    controller->SetTrackPosition(0, 0.0);
    controller->SetTrackSpeed(0, next.trackSpeed);
    controller->SetTrackEnable(0, true);
    controller->SetTrackEnable(1, true);
    next.reservedFloat = 0.0f;
    next.blendClock = 0.0f;
    previousMotion = currentMotion;
    currentMotion = static_cast<int32_t>(index);
    stopped = 0;
    return true;
}

void cModelInstance::StepBlend(float dt)
{
    if (motions.empty())
        return;
    MotionEntry& m = motions[currentMotion];
    m.blendClock += dt;
    // A blend time of 0 has no blend to weigh, even before the clock has moved.
    if (m.blendTime > 0.0f && m.blendClock <= m.blendTime) {
        // With a blend time of 0.3 s and 0.1 s on the clock, the new motion weighs 0.33 and the
        // old one 0.67.
        float w = m.blendClock / m.blendTime;
        controller->SetTrackWeight(0, w);
        controller->SetTrackWeight(1, 1.0f - w);
    } else {
        controller->SetTrackWeight(0, 1.0f);
        controller->SetTrackEnable(1, false);
    }
    m.remaining -= dt;
    // A one-shot motion of 0.5 s stepped by 0.2 s has 0.3, 0.1, then -0.1 left: the third step
    // stops it and advances by 0, so the pose holds. A looping motion ignores the remaining time.
    if ((m.remaining <= 0.0f || stopped) && m.loop == 0) {
        stopped = 1;
        dt = 0.0f;
    }
    controller->AdvanceTime(static_cast<double>(dt));
}

int cModelInstance::Advance(double dt, const dx::Matrix& objectWorld)
{
    if (!frameRoot) {
        world = objectWorld;
        return 0;
    }
    if (controller)
        StepBlend(stopped ? 0.0f : static_cast<float>(dt));
    UpdateFrameMatrices(frameRoot, objectWorld);
    return 0;
}

void cModelInstance::UpdateFrameMatrices(ModelFrame* frame, const dx::Matrix& parent)
{
    for (ModelFrame* f = frame; f; f = static_cast<ModelFrame*>(f->sibling)) {
        f->combined = dx::MatrixMultiply(f->transformationMatrix, parent);
        // The next instance to update overwrites the frame's matrix; this copy keeps the pose for
        // skinning and joints.
        palette[f->frameId] = f->combined;
        if (f->firstChild)
            UpdateFrameMatrices(static_cast<ModelFrame*>(f->firstChild), f->combined);
    }
}

FrameMatrixEntry* cModelInstance::FindFrameMatrix(const char* name)
{
    if (!name)
        return nullptr;
    auto it = frameMatrices.find(name);
    return it == frameMatrices.end() ? nullptr : &it->second;
}

void cModelInstance::ReleaseCopies()
{
    if (frameRoot) {
        controller.reset();
        frameRoot = nullptr;
    }
    workBuffer.clear();
    palette.clear();
    textureHandles.clear();
    frameMatrices.clear();
    mesh = nullptr;
    meshGpu = nullptr;
}

void cModelInstance::Release()
{
    ReleaseCopies();
    motions.clear();
}
