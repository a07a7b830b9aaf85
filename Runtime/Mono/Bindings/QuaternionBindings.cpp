// Bindings of KyvexEngine.Quaternion: axis-angle and look rotations,
// interpolation, inverse and the Euler and axis-angle conversions (radians;
// the managed side converts degrees). Pure; any thread.
#include <algorithm>
#include <cmath>
#include <string>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Math/Rotations.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"

namespace
{
constexpr float kPi = 3.14159265358979323846f;

// A quaternion too short to carry a rotation (length under 1e-5) is the identity.
Quaternionf NormalizeSafe(const Quaternionf& q)
{
    const float length = Magnitude(q);
    return length < 1e-5f ? Quaternionf::identity() : q * (1.0f / length);
}

// The angle is in degrees; the axis need not have unit length.
Quaternionf Quaternion_AngleAxis(float degrees, const Vector3f* axis)
{
    const float length = Magnitude(*axis);
    if (length <= 1e-6f)
        return Quaternionf::identity();
    const float half = degrees / 360.0f * 2.0f * kPi * 0.5f;
    const float s = std::sin(half) / length;
    return Quaternionf(axis->x * s, axis->y * s, axis->z * s, std::cos(half));
}

// Falls back to the rotation turning +z onto `forward` when no frame can be
// built with `upwards`; a zero forward is only reported.
Quaternionf Quaternion_LookRotation(const Vector3f* forward, const Vector3f* upwards)
{
    Quaternionf result = Quaternionf::identity();
    if (LookRotationToQuaternion(*forward, *upwards, result))
        return result;
    const float length = Magnitude(*forward);
    if (length > 1e-5f)
    {
        Matrix3x3f rotation;
        rotation.SetFromToRotation(Vector3f(0.0f, 0.0f, 1.0f), *forward / length);
        return MatrixToQuaternion(rotation);
    }
    LogMessage("Look rotation viewing vector is zero", 0, "", 0, kLogModeLog, 0);
    return Quaternionf::identity();
}

Quaternionf Quaternion_Slerp(const Quaternionf* a, const Quaternionf* b, float t)
{
    return Slerp(*a, *b, std::clamp(t, 0.0f, 1.0f));
}

Quaternionf Quaternion_SlerpUnclamped(const Quaternionf* a, const Quaternionf* b, float t) { return Slerp(*a, *b, t); }
// The conjugate: exact for unit quaternions, no division by the squared length.
Quaternionf Quaternion_Inverse(const Quaternionf* q) { return Conjugate(*q); }
Vector3f Quaternion_ToEulerRad(const Quaternionf* q) { return QuaternionToEuler(NormalizeSafe(*q)); }
Quaternionf Quaternion_FromEulerRad(const Vector3f* euler) { return EulerToQuaternion(*euler); }

// No turn, and a whole turn (w = -1), have no axis of their own: they
// report the x axis rather than dividing by zero.
void Quaternion_ToAxisAngleRad(const Quaternionf* q, Vector3f* axis, float* angle)
{
    const Quaternionf unit = NormalizeSafe(*q);
    *angle = 2.0f * std::acos(std::clamp(unit.w, -1.0f, 1.0f));
    const float sinHalfAngle = std::sqrt(std::max(1.0f - unit.w * unit.w, 0.0f));
    if (std::fabs(*angle) <= 1e-6f || sinHalfAngle == 0.0f)
        *axis = Vector3f(1.0f, 0.0f, 0.0f);
    else
        *axis = Vector3f(unit.x, unit.y, unit.z) / sinHalfAngle;
}
}

void RegisterQuaternionBindings()
{
    const struct
    {
        const char* name;
        const void* function;
    } bindings[] = {
        {"INTERNAL_CALL_AngleAxis", SCRIPTING_BINDING(Quaternion_AngleAxis)},
        {"INTERNAL_CALL_LookRotation", SCRIPTING_BINDING(Quaternion_LookRotation)},
        {"INTERNAL_CALL_Slerp", SCRIPTING_BINDING(Quaternion_Slerp)},
        {"INTERNAL_CALL_SlerpUnclamped", SCRIPTING_BINDING(Quaternion_SlerpUnclamped)},
        {"INTERNAL_CALL_Inverse", SCRIPTING_BINDING(Quaternion_Inverse)},
        {"INTERNAL_CALL_Internal_ToEulerRad", SCRIPTING_BINDING(Quaternion_ToEulerRad)},
        {"INTERNAL_CALL_Internal_FromEulerRad", SCRIPTING_BINDING(Quaternion_FromEulerRad)},
        {"INTERNAL_CALL_Internal_ToAxisAngleRad", SCRIPTING_BINDING(Quaternion_ToAxisAngleRad)},
    };
    for (const auto& binding : bindings)
        ScriptingAddInternalCall((std::string("KyvexEngine.Quaternion::") + binding.name).c_str(), binding.function);
}
