#pragma once

#include "graphics/collision_volumes.h"
#include "graphics/locus.h"
#include "graphics/model_data.h"
#include "graphics/model_instance.h"
#include "graphics/ordering_table.h"
#include "platform/gpu/device.h"

#include <cstdint>
#include <memory>

struct ShaderEffect;

inline constexpr int kModelHitSpheres = 5;

// The 3D object that shows an X model: it owns the instance of a shared model, and carries
// the hit spheres, the ray, the sword trail and the box that characters use.
class cXmodel : public cOt, public cBase {
public:
    cXmodel();
    ~cXmodel() override;
    cXmodel(const cXmodel&) = delete;
    cXmodel& operator=(const cXmodel&) = delete;

    // Makes the instance of the model, takes the model's mesh, centre and radius, and
    // registers the object. Returns 0.
    int AttachModel(gpu::Device* attachDevice, cModelData* model);
    // Per frame: world matrix, animation by one frame, ray, trail position, box, draw list
    // and camera distance. kFail, changing nothing, without a device.
    gpu::Result Update(gpu::Device* updateDevice);
    void UpdateWorldMatrix();
    void Draw() override;
    void SetMotion(int index, float duration);
    void SetMotionBlendTime(int index, float seconds);
    void SetMotionOneShot(int index, int unused);
    void UpdateHitSpheres();
    void UpdateLay();
    void UpdateObb();

    std::unique_ptr<cModelInstance> instance;
    // The effect record of the skinned draw, set by the owner; null for static models.
    const ShaderEffect* skinnedEffect = nullptr;
    gpu::Device* device = nullptr;
    cOt* registration = nullptr;
    uint8_t mapFlag = 0; // drawn in list 1
    uint8_t sortedFlag = 0; // drawn in list 2
    cSphere spheres[kModelHitSpheres];
    cLay lay;
    cLocus locus;
    cObb obb;

private:
    bool HasMotion(int index) const;
};
