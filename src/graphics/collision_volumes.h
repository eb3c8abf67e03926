#pragma once

#include "graphics/ordering_table.h"
#include "platform/d3dx/math.h"
#include "platform/gpu/device.h"

#include <cstdint>

// What the three collision volumes share: they are registered like drawables so that they
// share the transform code, but they are invisible; the game world's hit tests read their
// world data.
class cCollisionVolume : public cOt, public cBase {
public:
    ~cCollisionVolume() override;
    cCollisionVolume(const cCollisionVolume&) = delete;
    cCollisionVolume& operator=(const cCollisionVolume&) = delete;

    // Draws nothing.
    void Draw() override { }

    gpu::Device* device = nullptr;
    cOt* registration = nullptr;

protected:
    cCollisionVolume() = default;
    // Registers the volume and keeps the device.
    void Register(gpu::Device* createDevice);
    // Diffuse and ambient (1, 1, 1, 0.3) over the default material.
    void SetTranslucentMaterial();
};

// A sphere: body parts and trigger spheres. The radius is the height field, the debug
// mesh the mesh field.
class cSphere : public cCollisionVolume {
public:
    cSphere() = default;
    // Fails when the sphere already has a mesh or is registered.
    gpu::Result Create(float radius, gpu::Device* createDevice);
    // world = translation (centre) x rotation x translation (position); the camera distance.
    void UpdateWorld();

    uint8_t hitFlag = 0; // set by the collision passes when the player touches the sphere
    uint8_t enabled = 0; // an attack sphere's hits count while set
};

// The box of an oriented box in model space.
struct ObbBox {
    dx::Vec4 maximum;
    dx::Vec4 minimum;
    dx::Vec4 axisX { 1, 0, 0, 1 };
    dx::Vec4 axisY { 0, 1, 0, 1 };
    dx::Vec4 axisZ { 0, 0, 1, 1 };
    dx::Vec4 halfExtents;
};

// An oriented box fitted to its owner's mesh: weapon and body boxes. The owner copies its
// bone or model matrix into work matrix 2 and sets the centre point before UpdateWorld.
class cObb : public cCollisionVolume {
public:
    cObb() = default;
    // Fails when the box already has a mesh or is registered. Otherwise registers it and
    // fits it to the owner's mesh; a failed fit is returned, the box registered all the same.
    gpu::Result Create(gpu::Device* createDevice, const cBase& owner);
    // The bounding box of the owner's mesh, its half extents and a box mesh of its size.
    gpu::Result CreateBoxMesh(const cBase& owner);
    // The world matrix, the world centre and the unit world axes.
    void UpdateWorld();

    ObbBox box;
    dx::Vec4 offset { 0, 0, 0, 1 };
    dx::Vec4 worldCentre;
    dx::Vec4 worldAxisX;
    dx::Vec4 worldAxisY;
    dx::Vec4 worldAxisZ;
    uint8_t enabled = 0; // a weapon box deals hits while set
};

// A segment: ground and wall probes. The owner sets position (its own plus the offset) and
// yaw before UpdateWorldMatrix.
class cLay : public cCollisionVolume {
public:
    cLay() = default;
    // Fails when already registered. The draw-list kind stays 0.
    gpu::Result Create(gpu::Device* createDevice);
    // world = rotation x scaling x translation (position).
    void UpdateWorldMatrix();

    dx::Vec4 segment { 0, 0, 0, 1 };
    dx::Vec4 offset { 0, 0, 0, 1 };
};
