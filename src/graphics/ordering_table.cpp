/*
 * Collects the registered 3D objects and draws them in three groups under one common set of render
 * states. Draw rebuilds the groups from the registry each time, so registering, removing or
 * changing an object's list kind takes effect at the next Draw. The distances that order the last
 * group must be written before then.
 */
#include "graphics/ordering_table.h"

#include "graphics/camera.h"

#include <algorithm>
#include <cmath>

cBase::cBase()
{
    material.diffuse = { 1, 1, 1, 1 };
    material.ambient = { 1, 1, 1, 1 };
    material.specular = { 1, 1, 1, 0 };
    material.emissive = { 0.1f, 0.1f, 0.1f, 0 };
    material.power = 120.0f;
}

cBase::~cBase()
{
    gpu::SafeRelease(mesh);
}

bool cOrderingTable::Register(cOt* object, cOt*& registration, uint32_t& flags)
{
    if (registration || !object)
        return false;
    registry_[object] = object;
    registration = object;
    flags |= kDrawnFlag;
    return true;
}

void cOrderingTable::Remove(cOt* object)
{
    // Only the registry entry goes. The draw lists keep their raw pointers until the next
    // BuildLists, so an object must not be destroyed while Draw is walking them.
    registry_.erase(object);
}

bool cOrderingTable::IsRegistered(const cOt* object) const
{
    return registry_.count(object) != 0;
}

bool CompareCameraDistance(const cOt* a, const cOt* b)
{
    // A strict weak order even with NaN: NaN counts as the smallest distance.
    float da = std::isnan(a->cameraDistance) ? -INFINITY : a->cameraDistance;
    float db = std::isnan(b->cameraDistance) ? -INFINITY : b->cameraDistance;
    // Farther sorts first: distances 10, 50 and NaN come out as 50, 10, NaN.
    return da > db;
}

void cOrderingTable::BuildLists()
{
    for (auto& list : lists_)
        list.clear();
    // The map is ordered by address, so lists 0 and 1 follow the objects' addresses and not the
    // order of registration.
    for (const auto& [key, object] : registry_) {
        int kind = object->drawListKind;
        lists_[kind == 0 ? 0 : kind == 1 ? 1 : 2].push_back(object);
    }
    // The sort is not stable, so objects at equal distances may come out in either order.
    std::sort(lists_[2].begin(), lists_[2].end(), CompareCameraDistance);
}

void cOrderingTable::Draw(gpu::Device* device)
{
    BuildLists();
    const Camera& camera = GetCameras()[1];
    // With camera 1 inactive, the view and projection already on the device stay in force.
    if (camera.active) {
        device->SetTransform(gpu::TransformType::View, &camera.view);
        device->SetTransform(gpu::TransformType::Projection, &camera.projection);
    }
    using gpu::RenderState;
    using gpu::TextureStageState;
    device->SetRenderState(RenderState::Ambient, 0xFFFFFFFFu);
    device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    device->SetRenderState(RenderState::SrcBlend, gpu::kBlendSrcAlpha);
    device->SetRenderState(RenderState::DestBlend, gpu::kBlendInvSrcAlpha);
    device->SetRenderState(RenderState::AlphaTestEnable, 0);
    device->SetTextureStageState(0, TextureStageState::AlphaOp, gpu::kTopModulate);
    device->SetTextureStageState(0, TextureStageState::AlphaArg1, gpu::kTaTexture);
    device->SetTextureStageState(0, TextureStageState::AlphaArg2, gpu::kTaDiffuse);
    device->SetTextureStageState(0, TextureStageState::ColorOp, gpu::kTopModulate);
    device->SetTextureStageState(0, TextureStageState::ColorArg1, gpu::kTaTexture);
    device->SetTextureStageState(0, TextureStageState::ColorArg2, gpu::kTaDiffuse);
    device->SetRenderState(RenderState::CullMode, gpu::kCullCcw);
    device->LightEnable(0, true);
    device->SetRenderState(RenderState::ZEnable, 1);
    device->SetRenderState(RenderState::ZWriteEnable, 1);
    device->SetRenderState(RenderState::ShadeMode, gpu::kShadeGouraud);
    device->SetRenderState(RenderState::Lighting, 1);
    dx::Matrix identity = dx::Matrix::Identity();
    device->SetTransform(gpu::TransformType::World, &identity);
    // List 2 comes last and runs from far to near, so that its blended objects mix with what lies
    // behind them.
    for (const auto& list : lists_)
        for (cOt* object : list)
            object->Draw();
    device->SetRenderState(RenderState::Lighting, 0);
}

cOrderingTable& GetOrderingTable()
{
    static cOrderingTable table;
    return table;
}
