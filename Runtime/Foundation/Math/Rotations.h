#pragma once
// Conversions between the rotation forms (quaternions, rotation matrices,
// Euler angles, look rotations) and spherical interpolation of rotations.
// Euler angles (x, y, z) in radians mean the rotation qy * qx * qz: applied to
// a vector, z acts first, then x, then y. Pure functions.

#include "Runtime/Foundation/Math/Matrix3x3.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"

// Normalised quaternion of a rotation matrix.
Quaternionf MatrixToQuaternion(const Matrix3x3f& m);
Quaternionf MatrixToQuaternion(const Matrix4x4f& m);

Quaternionf EulerToQuaternion(const Vector3f& euler);
// Angles in [0, 2*pi).
Vector3f QuaternionToEuler(const Quaternionf& q);
// Angles in [0, 2*pi); false at the poles (x = +-90 degrees), where z is 0 and
// the whole remaining rotation is in y.
bool MatrixToEuler(const Matrix3x3f& m, Vector3f& euler);

// Rotation whose z axis is `view` and whose y axis is as close to `up` as can
// be. False for a zero view or an up parallel to it (output: identity), or
// when the frame is not orthonormal (output left unchanged).
bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f& out);
// As above; the quaternion is written only on success.
bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf& out);

// Spherical interpolation along the shorter arc; nearly equal rotations
// (cosine >= 0.95) interpolate linearly and normalise.
Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2, float t);
// Angle in radians between two rotations.
float QuaternionAngularDistance(const Quaternionf& q1, const Quaternionf& q2);
