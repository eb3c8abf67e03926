#pragma once

#include "platform/d3dx/math.h"
#include "platform/gpu/device.h"

#include <cstdint>
#include <map>
#include <vector>

// The drawable part of every 3D object: the ordering table draws it.
class cOt {
public:
    virtual ~cOt() = default;
    // Two hooks no class overrides.
    virtual void EmptyHook1() { }
    virtual void EmptyHook2() { }
    virtual void Draw() { }

    // Distance from camera 1's position, written by the class's world update; the sort key
    // of list 2.
    float cameraDistance = 0.0f;
    // 0 -> list 0, 1 -> list 1, anything else -> list 2.
    int32_t drawListKind = 0;
};

inline constexpr uint32_t kDrawnFlag = 0x08000000u;

// The transform, material and flags of every 3D object.
class cBase {
public:
    cBase();
    virtual ~cBase();

    int32_t spare0 = 0;
    dx::Matrix world = dx::Matrix::Identity();
    dx::Matrix work1 = dx::Matrix::Identity();
    dx::Matrix work2 = dx::Matrix::Identity();
    dx::Matrix work3 = dx::Matrix::Identity();
    dx::Vec4 position { 0, 0, 0, 1 };
    dx::Vec4 rotation { 0, 0, 0, 1 }; // radians: x pitch, y yaw, z roll
    dx::Vec4 scale { 1, 1, 1, 1 };
    dx::Vec4 velocity { 0, 0, 0, 1 };
    dx::Vec4 previousVelocity { 0, 0, 0, 1 };
    dx::Vec4 centre { 0, 0, 0, 1 };
    // The debug mesh of a collision volume; released (once) by this destructor.
    gpu::RefCounted* mesh = nullptr;
    float height = 0.0f;
    gpu::Material material;
    dx::Vec4 spareVector { 0, 0, 0, 1 };
    uint32_t flags = 0; // kDrawnFlag: drawn
    int32_t spare1 = 0;
};

// The registry of drawable objects and the three draw lists built from it every frame.
class cOrderingTable {
public:
    // Registration inside a class's Create: fails when *registration is already set;
    // otherwise records the object, points *registration at it and sets the drawn flag.
    bool Register(cOt* object, cOt*& registration, uint32_t& flags);
    // Forgets the object; nothing when it is not registered.
    void Remove(cOt* object);
    bool IsRegistered(const cOt* object) const;

    void BuildLists();
    // The 3D pass: camera 1's transforms, the 3D render states, then lists 0, 1 and 2.
    void Draw(gpu::Device* device);

    const std::vector<cOt*>& List(int index) const { return lists_[index]; }

private:
    std::vector<cOt*> lists_[3];
    std::map<const cOt*, cOt*> registry_;
};

cOrderingTable& GetOrderingTable();

// True when a is farther from the camera than b. NaN distances sort as nearest.
bool CompareCameraDistance(const cOt* a, const cOt* b);
