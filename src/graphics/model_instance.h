#pragma once

#include "graphics/model_data.h"
#include "graphics/model_frame.h"
#include "platform/d3dx/animation_controller.h"
#include "platform/d3dx/effect.h"
#include "platform/gpu/device.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct ShaderEffect;

inline constexpr float kMotionBlendTime = 0.3f;
// One frame of animation: 1/60 s in single precision.
inline constexpr float kModelTimeStep = 0.016666668f;

// One animation set of an instance with its timing.
struct MotionEntry {
    int32_t reserved = 0;
    const dx::AnimationSet* set = nullptr;
    float remaining = 0.0f; // seconds left of a one-shot pass; counts down while current
    float duration = 0.0f;
    float trackSpeed = 0.0f; // plays one period in duration seconds
    float blendTime = kMotionBlendTime;
    float reservedFloat = 0.0f;
    float blendClock = 0.0f; // seconds since this motion became current
    uint8_t loop = 1;
};

// What must differ between two objects that show one model: its own animation controller
// with a motion per set, the palette of combined frame matrices of its pose, the joints by
// name into that palette, and for static models the model's mesh and textures.
class cModelInstance {
public:
    cModelInstance();
    ~cModelInstance();
    cModelInstance(const cModelInstance&) = delete;
    cModelInstance& operator=(const cModelInstance&) = delete;

    void ResetFields();
    void AttachData(cModelData* model);
    void AttachSkinned(cModelData* model);
    void AttachStatic(cModelData* model);
    void CloneMotions(const dx::AnimationController& source);

    // False for an index past the motions or a duration that is not positive.
    bool SetMotionSpeed(unsigned index, float duration);
    // Blends from the current motion (carried on track 1) to this one (track 0, from its
    // start). The current motion only has its speed refreshed, and the result is false.
    bool ChangeMotion(unsigned index);
    void StepBlend(float dt);
    int Advance(double dt, const dx::Matrix& world);
    void UpdateFrameMatrices(ModelFrame* frame, const dx::Matrix& parent);
    // The joint's entry; its matrix is the joint's pose of this object in world space.
    FrameMatrixEntry* FindFrameMatrix(const char* name);
    void Release();
    void ReleaseCopies();

    // Drawing.
    int DrawStatic(gpu::Device* device);
    int DrawSkinned(gpu::Device* device, const ShaderEffect* link);
    void DrawFrame(gpu::Device* device, ModelFrame* frame);
    void DrawMeshContainer(gpu::Device* device, ModelMeshContainer* container, ModelFrame* frame);

    std::unique_ptr<dx::AnimationController> controller;
    std::vector<dx::Matrix> workBuffer;
    uint32_t workBufferCapacity = 0;
    dx::Matrix view = dx::Matrix::Identity();
    dx::Matrix projection = dx::Matrix::Identity();
    dx::Matrix world = dx::Matrix::Identity();
    dx::Effect* skinnedEffect = nullptr;
    ModelFrame* frameRoot = nullptr;
    dx::Vec3 boundingCentre;
    float boundingRadius = 0.0f;
    std::vector<TextureHandle*> textureHandles;
    std::vector<MotionEntry> motions;
    int32_t currentMotion = 0;
    int32_t previousMotion = 0;
    const dx::Mesh* mesh = nullptr;
    dx::MeshGpu* meshGpu = nullptr;
    uint32_t materialCount = 0;
    uint8_t stopped = 0;
    std::vector<dx::Matrix> palette;
    std::map<std::string, FrameMatrixEntry> frameMatrices;
    dx::Vec4 colour { 1, 1, 1, 1 };
    dx::Vec4 drawColour { 1, 1, 1, 1 };

private:
    void DrawRigidContainer(gpu::Device* device, ModelMeshContainer& container, ModelFrame& frame);
    void DrawSkinnedContainer(gpu::Device* device, ModelMeshContainer& container);
};
