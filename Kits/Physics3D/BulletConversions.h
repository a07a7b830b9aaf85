/*
 * Converts vectors, quaternions and poses between the two sets of types, the pose overloads built
 * from the other two.
 */
#pragma once
// Conversions between the kit's value types and Bullet's (kit sources only).
#include "Kits/Physics3D/Physics3DTypes.h"
#include "LinearMath/btTransform.h"

namespace physics3d
{
inline btVector3 ToBullet(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion ToBullet(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline btTransform ToBullet(const Pose& pose) { return btTransform(ToBullet(pose.q), ToBullet(pose.p)); }
inline Vec3 FromBullet(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat FromBullet(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
// btTransform keeps a matrix, so getRotation rebuilds the quaternion: a round trip may answer -q
// for q, the same rotation.
inline Pose FromBullet(const btTransform& t) { return {FromBullet(t.getRotation()), FromBullet(t.getOrigin())}; }
} // namespace physics3d
