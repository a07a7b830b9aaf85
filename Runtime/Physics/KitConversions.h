#pragma once
// Conversions between the engine's math types and the physics kit's.
// Threading: values only.
#include "Kits/Physics3D/Physics3DTypes.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"

inline physics3d::Vec3 ToKit(const Vector3f& v)
{
    return {v.x, v.y, v.z};
}

inline physics3d::Quat ToKit(const Quaternionf& q)
{
    return {q.x, q.y, q.z, q.w};
}

inline physics3d::Pose ToKit(const Vector3f& position, const Quaternionf& rotation)
{
    return {ToKit(rotation), ToKit(position)};
}

inline Vector3f FromKit(const physics3d::Vec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

inline Quaternionf FromKit(const physics3d::Quat& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}

// The pose `local` placed in the frame `parent`.
inline physics3d::Pose ComposePoses(const physics3d::Pose& parent, const physics3d::Pose& local)
{
    const Quaternionf rotation = FromKit(parent.q);
    return ToKit(FromKit(parent.p) + RotateVectorByQuat(rotation, FromKit(local.p)), rotation * FromKit(local.q));
}

// The kit pose of a translation-rotation matrix.
physics3d::Pose PoseFromMatrix(const Matrix4x4f& matrix);
