#pragma once

#include "graphics/collision_volumes.h"
#include "graphics/ordering_table.h"
#include "platform/d3dx/math.h"

// The hit tests and angle helpers of the game world, in single precision. Rotations are
// (pitch, yaw, roll, w) in radians; the forward direction of a rotation is (0, 0, -1) turned
// by its yaw-pitch-roll matrix. Sphere tests measure from a sphere's reference point: the
// point (1, 1, 1) of its local space carried by its world matrix. A volume that was never
// created (not registered) hits nothing.

inline constexpr float kPi = 3.1415927f;
inline constexpr float kTwoPi = 6.2831855f;

// What a ray found on a mesh: the unit normal of the face hit and its first corner in world
// space; both (0, 0, 0, 1) when nothing was found.
struct cPlane {
    dx::Vec4 normal { 0, 0, 0, 1 };
    dx::Vec4 point { 0, 0, 0, 1 };
};

// The ray origin + d * direction' with direction' the direction turned by the rotation,
// against the whole-file mesh of the target (its mesh field), tested as if the target stood
// unrotated and unscaled at its position. On a hit, d (in lengths of the direction) goes to
// *distance and the face to the plane; the normal is zero unless the mesh's vertices hold
// position, normal, (diffuse,) one texture set. False without a mesh or a hit.
bool IntersectRayMesh(cPlane& plane, const dx::Vec4& origin, const dx::Vec4& direction,
    const dx::Vec4& rotation, const cBase& target, float* distance);

// Overlap of two spheres (touching counts): the depth (sum of radii minus the distance) and
// the unit direction from b's reference point to a's. Outputs untouched when either sphere is
// not registered.
bool IntersectSpheres(const cSphere& a, const cSphere& b, float* depth, dx::Vec4* direction);

// The sphere's reference point: (1, 1, 1) of its local space carried by its world matrix.
dx::Vec3 ReferencePoint(const cSphere& sphere);

// IntersectSpheres of two registered spheres given by their reference points and radii.
bool IntersectSpheresAt(
    const dx::Vec3& pa, float ra, const dx::Vec3& pb, float rb, float* depth, dx::Vec4* direction);

// Distance from a point to the box (0 inside); an axis whose half extent is 0 or less adds
// nothing.
float DistancePointObb(const cObb& box, const dx::Vec4& point);

// Whether the sphere reaches the box; the unit direction from the box's world centre to the
// sphere's reference point.
bool IntersectObbSphere(const cObb& box, const cSphere& sphere, dx::Vec4* direction);

// The line from the origin along the rotation's forward direction against the sphere: the
// nearer crossing t (negative when the sphere lies behind or around the origin) and its
// point, each when asked for.
bool IntersectSegmentSphere(
    const cSphere& sphere, dx::Vec4* point, float* t, const dx::Vec4& origin, const dx::Vec4& rotation);

// The rotation (pitch, yaw, 0, 1) whose forward direction points from `from` to `to`. Points
// on one vertical line give yaw 0 (and pitch 0 when they coincide).
dx::Vec4 AnglesToward(const dx::Vec4& from, const dx::Vec4& to);

// The heading (0, yaw, 0, 1), with the yaw of AnglesToward, with which a character at `from`
// faces `to`.
dx::Vec4 HeadingToward(const dx::Vec4& from, const dx::Vec4& to);

// The heading of that yaw brought into -pi to pi, as AnglesToward measures it.
float FacingAngleToward(float yaw, const dx::Vec4& point);

// The forward direction of the rotation times the length; w is the length.
dx::Vec4 GetForwardVector(const dx::Vec4& rotation, float length);

// Brings an angle into range: 2 pi is subtracted while it is pi or more, then added while it
// is -pi or less. A value that is not finite becomes 0, and one beyond 64 pi is first reduced
// by whole turns, so no value can keep the loops running.
float WrapAngle(float angle);

// WrapAngle of x, y and z; w 1.
dx::Vec4 NormalizeAngles(const dx::Vec4& angles);
