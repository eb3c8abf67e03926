/*
 * Draws an attached instance as seen by camera 1. A static model goes through "effect/mesh.fx" in
 * one pass, one subset per material. For a skinned model, DrawSkinned first stores the effect,
 * camera matrices and draw colour in the instance, then walks the frames, and the container draws
 * read those fields. Containers with skin info combine the instance's palette with the effect; the
 * others use the shared frame matrices and the fixed-function path.
 */
#include "graphics/camera.h"
#include "graphics/model_instance.h"
#include "graphics/model_tint.h"
#include "graphics/shader_effect.h"
#include "graphics/texture_manager.h"
#include "graphics/untextured_stand_in.h"

#include <algorithm>

namespace {

dx::Vec4 Normalized(float x, float y, float z)
{
    dx::Vec3 v = dx::Vec3Normalize({ x, y, z });
    return { v.x, v.y, v.z, 0.0f };
}

} // namespace

int cModelInstance::DrawStatic(gpu::Device* device)
{
    if (!mesh || !meshGpu || materialCount == 0)
        return 0;
    device->SetTransform(gpu::TransformType::World, &world);
    ShaderEffect* e = GetShaderEffects().Get("effect/mesh.fx");
    const Camera& camera = GetCameras()[1];
    dx::Matrix wvp = world * (camera.view * camera.projection);
    if (e->effect) {
        e->effect->SetTechnique(e->technique);
        e->effect->SetMatrix(e->wvp, &wvp);
        dx::Vec4 c { 1, 1, 1, 1 };
        ModelTint tint = ReadModelTint();
        if (tint.tintSwitch)
            c = { tint.colour.x / 255.0f, tint.colour.y / 255.0f, tint.colour.z / 255.0f,
                tint.colour.w / 255.0f };
        e->effect->SetTechnique(e->technique);
        e->effect->Begin(nullptr, 0);
        e->effect->BeginPass(0);
        for (uint32_t i = 0; i < materialCount; ++i) {
            e->effect->SetVector(e->parameters[0], &c);
            if (e->texture)
                e->effect->SetTexture(e->texture, TextureOrStandIn(device, textureHandles[i]));
            e->effect->CommitChanges();
            meshGpu->DrawSubset(i);
        }
        e->effect->EndPass();
        e->effect->End();
        e->effect->OnLostDevice();
    }
    // Puts the world transform back so that later fixed-function draws do not inherit this
    // object's placement.
    dx::Matrix identity = dx::Matrix::Identity();
    device->SetTransform(gpu::TransformType::World, &identity);
    return 0;
}

int cModelInstance::DrawSkinned(gpu::Device* device, const ShaderEffect* link)
{
    skinnedEffect = link ? link->effect : nullptr;
    const Camera& camera = GetCameras()[1];
    projection = camera.projection;
    view = camera.view;

    drawColour = colour;
    ModelTint tint = ReadModelTint();
    // Only an object whose colour channels add up to 3, as white does, takes the tint; one
    // coloured (1, 0.5, 0.5) keeps its own. The result goes to drawColour and alpha is untouched,
    // so the object's colour returns once the tint is off.
    if ((tint.tintSwitch || tint.secondFlag) && colour.x + colour.y + colour.z == 3.0f) {
        drawColour.x = tint.colour.x / 255.0f;
        drawColour.y = tint.colour.y / 255.0f;
        drawColour.z = tint.colour.z / 255.0f;
    }

    gpu::Light light;
    light.diffuse = { 1, 1, 1, 0 };
    dx::Vec4 direction = Normalized(0, -1, 1);
    light.direction = { direction.x, direction.y, direction.z };
    device->SetLight(0, &light);
    device->LightEnable(0, true);

    // The effect takes the direction towards the light, the reverse of the direction given to
    // light 0.
    dx::Vec4 toLight = Normalized(0, 1, -1);
    if (skinnedEffect) {
        // This parameter gets the projection alone, because the bone matrices built in
        // DrawSkinnedContainer already end with the view.
        skinnedEffect->SetMatrix("mViewProj", &projection);
        skinnedEffect->SetVector("lhtDir", &toLight);
    }
    DrawFrame(device, frameRoot);
    return 0;
}

void cModelInstance::DrawFrame(gpu::Device* device, ModelFrame* frame)
{
    if (!frame)
        return;
    VisitFramesSiblingsFirst(frame, [&](dx::Frame* f) {
        for (dx::MeshContainer* c = f->meshContainer; c; c = c->next)
            DrawMeshContainer(device, static_cast<ModelMeshContainer*>(c), static_cast<ModelFrame*>(f));
    });
}

void cModelInstance::DrawMeshContainer(gpu::Device* device, ModelMeshContainer* container, ModelFrame* frame)
{
    if (!container->gpuMesh)
        return;
    if (container->skinInfo)
        DrawSkinnedContainer(device, *container);
    else
        DrawRigidContainer(device, *container, *frame);
}

// A mesh hanging rigidly in the hierarchy, lit by light 0 through the fixed-function path.
// The frames are shared by every instance of the model, so it shows the pose of the
// instance updated last.
void cModelInstance::DrawRigidContainer(gpu::Device* device, ModelMeshContainer& container, ModelFrame& frame)
{
    // Just the world transform is set here; view and projection are whatever the device already
    // holds. Subset, material and texture handle share the index i.
    device->SetTransform(gpu::TransformType::World, &frame.combined);
    for (uint32_t i = 0; i < container.materials.size(); ++i) {
        device->SetMaterial(&container.materials[i].material);
        device->SetTexture(0, GetHandleTexture(container.textureHandles[i]));
        container.gpuMesh->DrawSubset(i);
    }
}

void cModelInstance::DrawSkinnedContainer(gpu::Device* device, ModelMeshContainer& container)
{
    // An unlinked bone has frame id -1, which would index outside the palette below.
    if (!skinnedEffect || !container.bonesLinked)
        return;
    dx::Effect& effect = *skinnedEffect;
    // Turns the influence count into an index from 0 to 3: a count of 0 or 1 gives 0, 3 gives 2,
    // and 6 gives 3.
    int curNumBones = static_cast<int>(std::clamp(container.influenceCount, 1u, 4u)) - 1;
    dx::FxHandle colorParam = effect.GetParameterByName(nullptr, "g_color");
    for (uint32_t g = 0; g < container.boneCombinations.size(); ++g) {
        const dx::BoneCombination& combination = container.boneCombinations[g];
        for (uint32_t i = 0; i < container.paletteSize; ++i) {
            uint32_t b = combination.boneIds[i];
            // Takes a vertex from the bind pose into the bone's space, then to this instance's
            // world pose, then to view space. An unused slot is skipped and keeps the matrix an
            // earlier group left there.
            if (b != dx::kUnusedBone)
                workBuffer[i] = container.boneOffsets[b] * palette[container.boneFrameIds[b]] * view;
        }
        effect.SetMatrixArray("mWorldMatrixArray", workBuffer.data(), container.paletteSize);
        const gpu::Material& m = container.materials[combination.attribId].material;
        dx::Vec4 diffuse { m.diffuse.r, m.diffuse.g, m.diffuse.b, m.diffuse.a };
        // A quarter of the ambient plus the full emissive: ambient 0.4 with emissive 0.1 gives
        // 0.2. Alpha is added unscaled.
        dx::Vec4 ambient { m.ambient.r * 0.25f + m.emissive.r, m.ambient.g * 0.25f + m.emissive.g,
            m.ambient.b * 0.25f + m.emissive.b, m.ambient.a + m.emissive.a };
        effect.SetVector("MaterialDiffuse", &diffuse);
        effect.SetVector("MaterialAmbient", &ambient);
        device->SetTexture(0, TextureOrStandIn(device, container.textureHandles[combination.attribId]));
        effect.SetInt("CurNumBones", curNumBones);
        effect.SetFloatArray(colorParam, &drawColour.x, 4);
        uint32_t passes = 0;
        effect.Begin(&passes, dx::kFxDoNotSaveState);
        for (uint32_t p = 0; p < passes; ++p) {
            effect.BeginPass(p);
            // The blended mesh has one subset per bone combination, so the group index selects it,
            // while attribId selects the material and texture.
            container.gpuMesh->DrawSubset(g);
            effect.EndPass();
        }
        effect.End();
        // The effect was begun without saving state, so its program is unbound here before a rigid
        // container is drawn through the fixed-function path.
        device->SetProgram(nullptr);
    }
}
