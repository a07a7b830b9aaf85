// Stand-ins for engine bindings that the case tables call, registered under
// the engine's bare binding names, plus a fixture that attaches and releases
// managed wrappers the way the engine does.
//
// Stand-ins: KyvexEngine.Object::get_name, set_name, set_hideFlags,
// ToString, Internal_CloneSingle, INTERNAL_CALL_Internal_InstantiateSingle
// (records the placement), Destroy (records the request), DestroyImmediate
// (releases the wrapper), DontDestroyOnLoad (marks the object),
// FindObjectsOfType (no live objects: an empty array, or no array for a
// type that is not an engine object); the math bindings of
// KyvexEngine.Quaternion, KyvexEngine.Matrix4x4, KyvexEngine.Bounds and
// KyvexEngine.Vector3::INTERNAL_CALL_Slerp over the engine's own math.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Math/Directions.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Rotations.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "ScriptApi/Tests/ScriptApiTestHost.h"

namespace
{
// The native object behind a fixture wrapper.
struct FakeNative
{
    std::string name;
    int hideFlags = 0;
    int destroyRequests = 0;
    float destroyDelay = 0;  // seconds, of the last request
    bool keptOnLoad = false;
    Vector3f position = Vector3f(0, 0, 0);  // where an instantiated clone was placed
    Quaternionf rotation = Quaternionf(0, 0, 0, 1);
};

std::vector<std::unique_ptr<FakeNative>> g_Natives;  // kept for the process: released wrappers only drop the pointer
int g_NextInstanceID = 1000;
int g_CloneCalls = 0;

void Attach(ScriptingObjectPtr wrapper, const std::string& name)
{
    g_Natives.push_back(std::make_unique<FakeNative>(FakeNative{name}));
    ScriptingObjectSetInstanceID(wrapper, g_NextInstanceID += 2);
    ScriptingObjectSetCachedPtr(wrapper, g_Natives.back().get());
}

void NativeFixture_Attach(ScriptingObjectPtr wrapper, ICallString name)
{
    Attach(wrapper, name.ToUTF8());
}

// What the engine does when it releases a wrapper's native object.
void NativeFixture_Release(ScriptingObjectPtr wrapper)
{
    ScriptingObjectSetInstanceID(wrapper, 0);
    ScriptingObjectSetCachedPtr(wrapper, nullptr);
}

int NativeFixture_CloneCalls() { return g_CloneCalls; }

int NativeFixture_HideFlags(ScriptingObjectPtr wrapper) { return ScriptingGetNativeReceiver<FakeNative>(wrapper).hideFlags; }

int NativeFixture_DestroyRequests(ScriptingObjectPtr wrapper) { return ScriptingGetNativeReceiver<FakeNative>(wrapper).destroyRequests; }

float NativeFixture_DestroyDelay(ScriptingObjectPtr wrapper) { return ScriptingGetNativeReceiver<FakeNative>(wrapper).destroyDelay; }

uint8_t NativeFixture_KeptOnLoad(ScriptingObjectPtr wrapper) { return ScriptingGetNativeReceiver<FakeNative>(wrapper).keptOnLoad; }

void NativeFixture_Placement(ScriptingObjectPtr wrapper, Vector3f* position, Quaternionf* rotation)
{
    const FakeNative& native = ScriptingGetNativeReceiver<FakeNative>(wrapper);
    *position = native.position;
    *rotation = native.rotation;
}

ScriptingStringPtr Object_get_name(ScriptingObjectPtr self)
{
    return ScriptingStringNew(ScriptingGetNativeReceiver<FakeNative>(self).name.c_str());
}

void Object_set_name(ScriptingObjectPtr self, ICallString name)
{
    ScriptingGetNativeReceiver<FakeNative>(self).name = name.ToUTF8();
}

void Object_set_hideFlags(ScriptingObjectPtr self, int flags) { ScriptingGetNativeReceiver<FakeNative>(self).hideFlags = flags; }

ScriptingStringPtr Object_ToString(ScriptingObjectPtr self)
{
    FakeNative* native = ScriptingGetNativeObject<FakeNative>(self);
    if (native == nullptr)
        return ScriptingStringNew("null");
    ScriptingClassPtr klass = ScriptingObjectGetClass(self);
    const std::string text = native->name + " (" + ScriptingClassGetNamespace(klass) + "." + ScriptingClassGetName(klass) + ")";
    return ScriptingStringNew(text.c_str());
}

// The clone has the source's class, except that a source named "Other"
// clones into a KyvexEngineTests.OtherProbe (to show the verified cast).
ScriptingObjectPtr Object_Internal_CloneSingle(ScriptingObjectPtr source)
{
    ++g_CloneCalls;
    const FakeNative& native = ScriptingGetNativeReceiver<FakeNative>(source);
    ScriptingClassPtr klass = native.name == "Other" ? ScriptingFindClass("KyvexEngineTests.dll", "KyvexEngineTests", "OtherProbe")
                                                     : ScriptingObjectGetClass(source);
    ScriptingObjectPtr clone = ScriptingObjectNew(klass);
    Attach(clone, native.name + "(Clone)");
    return clone;
}

ScriptingObjectPtr Object_InstantiateSingle(ScriptingObjectPtr source, const Vector3f* position, const Quaternionf* rotation)
{
    ScriptingObjectPtr clone = Object_Internal_CloneSingle(source);
    FakeNative* native = ScriptingGetNativeObject<FakeNative>(clone);
    native->position = *position;
    native->rotation = *rotation;
    return clone;
}

// Null or dead objects are ignored by the three below.
void Object_Destroy(ScriptingObjectPtr object, float delay)
{
    if (FakeNative* native = ScriptingGetNativeObject<FakeNative>(object))
    {
        ++native->destroyRequests;
        native->destroyDelay = delay;
    }
}

void Object_DestroyImmediate(ScriptingObjectPtr object, uint8_t /*allowDestroyingAssets*/)
{
    if (ScriptingGetNativeObject<FakeNative>(object) != nullptr)
        NativeFixture_Release(object);
}

void Object_DontDestroyOnLoad(ScriptingObjectPtr object)
{
    if (FakeNative* native = ScriptingGetNativeObject<FakeNative>(object))
        native->keptOnLoad = true;
}

ScriptingArrayPtr Object_FindObjectsOfType(ScriptingObjectPtr systemType)
{
    ScriptingClassPtr engineObject = ScriptingFindClass("KyvexEngine.dll", "KyvexEngine", "Object");
    ScriptingClassPtr klass = ScriptingClassFromSystemType(systemType);
    if (klass == nullptr || !(klass == engineObject || ScriptingClassIsSubclassOf(klass, engineObject)))
        return nullptr;
    return ScriptingArrayNew(engineObject, sizeof(void*), 0);
}

constexpr float kPi = 3.1415927f;

float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }

Quaternionf Quaternion_AngleAxis(float degrees, const Vector3f* axis)
{
    const float length = Magnitude(*axis);
    if (length <= 1e-6f)
        return Quaternionf(0, 0, 0, 1);
    return AxisAngleToQuaternion(*axis / length, degrees / 360.0f * 2.0f * kPi);
}

// The shortest rotation taking +z to the unit vector `to`.
Quaternionf RotationFromForward(const Vector3f& to)
{
    Matrix3x3f m;
    m.SetFromToRotation(Vector3f(0, 0, 1), to);
    return MatrixToQuaternion(m);
}

Quaternionf Quaternion_LookRotation(const Vector3f* forward, const Vector3f* up)
{
    Quaternionf result(0, 0, 0, 1);
    if (LookRotationToQuaternion(*forward, *up, result))
        return result;
    const float length = Magnitude(*forward);
    if (length > 1e-5f)
        return RotationFromForward(*forward / length);
    WarningString("Look rotation viewing vector is zero");
    return Quaternionf(0, 0, 0, 1);
}

Quaternionf Quaternion_Slerp(const Quaternionf* a, const Quaternionf* b, float t) { return Slerp(*a, *b, Clamp01(t)); }

Quaternionf Quaternion_SlerpUnclamped(const Quaternionf* a, const Quaternionf* b, float t) { return Slerp(*a, *b, t); }

Quaternionf Quaternion_Inverse(const Quaternionf* q) { return Conjugate(*q); }

Quaternionf Quaternion_FromEulerRad(const Vector3f* euler) { return EulerToQuaternion(*euler); }

// Unit length; the identity for a quaternion too short to normalise.
Quaternionf NormalizedOrIdentity(const Quaternionf& q)
{
    return Magnitude(q) < 1e-5f ? Quaternionf(0, 0, 0, 1) : Normalize(q);
}

Vector3f Quaternion_ToEulerRad(const Quaternionf* q) { return QuaternionToEuler(NormalizedOrIdentity(*q)); }

void Quaternion_ToAxisAngleRad(const Quaternionf* q, Vector3f* axis, float* angle)
{
    const Quaternionf unit = NormalizedOrIdentity(*q);
    *angle = 2.0f * std::acos(unit.w);
    if (std::fabs(*angle) <= 1e-6f)
        *axis = Vector3f(1, 0, 0);
    else
        *axis = Vector3f(unit.x, unit.y, unit.z) / std::sqrt(1.0f - unit.w * unit.w);
}

Vector3f Vector3_Slerp(const Vector3f* a, const Vector3f* b, float t) { return Slerp(*a, *b, Clamp01(t)); }

Matrix4x4f Matrix_Inverse(const Matrix4x4f* m)
{
    Matrix4x4f result;
    Matrix4x4f::InvertFull(*m, result);
    return result;
}

uint8_t Matrix_Invert(const Matrix4x4f* m, Matrix4x4f* result) { return Matrix4x4f::InvertFull(*m, *result); }

Matrix4x4f Matrix_Transpose(const Matrix4x4f* m)
{
    Matrix4x4f copy = *m;
    return copy.Transpose();
}

uint8_t Matrix_get_isIdentity(const Matrix4x4f* self) { return self->IsIdentity(1e-5f); }

Matrix4x4f Matrix_TRS(const Vector3f* position, const Quaternionf* rotation, const Vector3f* scale)
{
    Matrix4x4f m;
    return m.SetTRS(*position, *rotation, *scale);
}

Matrix4x4f Matrix_Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Matrix4x4f m;
    return m.SetOrtho(left, right, bottom, top, zNear, zFar);
}

Matrix4x4f Matrix_Perspective(float fovDegrees, float aspect, float zNear, float zFar)
{
    Matrix4x4f m;
    return m.SetPerspective(fovDegrees, aspect, zNear, zFar);
}

uint8_t Bounds_Contains(const AABB* bounds, const Vector3f* point) { return bounds->IsInside(*point); }

float Bounds_SqrDistance(const AABB* bounds, const Vector3f* point) { return AABB::SqrDistanceToPoint(*point, *bounds); }

uint8_t Bounds_IntersectRay(const Ray* ray, const AABB* bounds, float* distance)
{
    float entry = 0;
    if (!IntersectRayAABB(*ray, *bounds, entry))
        return false;
    *distance = entry;
    return true;
}

Vector3f Bounds_GetClosestPoint(const AABB* bounds, const Vector3f* point)
{
    Vector3f closest;
    float sqrDistance = 0;
    CalculateClosestPoint(*point, *bounds, closest, sqrDistance);
    return closest;
}
}

void RegisterScriptApiTestBindings()
{
    ScriptingAddInternalCall("KyvexEngineTests.NativeFixture::Attach", SCRIPTING_BINDING(NativeFixture_Attach));
    ScriptingAddInternalCall("KyvexEngineTests.NativeFixture::Release", SCRIPTING_BINDING(NativeFixture_Release));
    ScriptingAddInternalCall("KyvexEngineTests.NativeFixture::CloneCalls", SCRIPTING_BINDING(NativeFixture_CloneCalls));
    ScriptingAddInternalCall("KyvexEngineTests.NativeFixture::HideFlags", SCRIPTING_BINDING(NativeFixture_HideFlags));
    ScriptingAddInternalCall("KyvexEngineTests.NativeFixture::DestroyRequests", SCRIPTING_BINDING(NativeFixture_DestroyRequests));
    ScriptingAddInternalCall("KyvexEngineTests.NativeFixture::DestroyDelay", SCRIPTING_BINDING(NativeFixture_DestroyDelay));
    ScriptingAddInternalCall("KyvexEngineTests.NativeFixture::KeptOnLoad", SCRIPTING_BINDING(NativeFixture_KeptOnLoad));
    ScriptingAddInternalCall("KyvexEngineTests.NativeFixture::Placement", SCRIPTING_BINDING(NativeFixture_Placement));
    ScriptingAddInternalCall("KyvexEngine.Object::get_name", SCRIPTING_BINDING(Object_get_name));
    ScriptingAddInternalCall("KyvexEngine.Object::set_name", SCRIPTING_BINDING(Object_set_name));
    ScriptingAddInternalCall("KyvexEngine.Object::set_hideFlags", SCRIPTING_BINDING(Object_set_hideFlags));
    ScriptingAddInternalCall("KyvexEngine.Object::ToString", SCRIPTING_BINDING(Object_ToString));
    ScriptingAddInternalCall("KyvexEngine.Object::Internal_CloneSingle", SCRIPTING_BINDING(Object_Internal_CloneSingle));
    ScriptingAddInternalCall("KyvexEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle", SCRIPTING_BINDING(Object_InstantiateSingle));
    ScriptingAddInternalCall("KyvexEngine.Object::Destroy", SCRIPTING_BINDING(Object_Destroy));
    ScriptingAddInternalCall("KyvexEngine.Object::DestroyImmediate", SCRIPTING_BINDING(Object_DestroyImmediate));
    ScriptingAddInternalCall("KyvexEngine.Object::DontDestroyOnLoad", SCRIPTING_BINDING(Object_DontDestroyOnLoad));
    ScriptingAddInternalCall("KyvexEngine.Object::FindObjectsOfType", SCRIPTING_BINDING(Object_FindObjectsOfType));
    ScriptingAddInternalCall("KyvexEngine.Quaternion::INTERNAL_CALL_AngleAxis", SCRIPTING_BINDING(Quaternion_AngleAxis));
    ScriptingAddInternalCall("KyvexEngine.Quaternion::INTERNAL_CALL_LookRotation", SCRIPTING_BINDING(Quaternion_LookRotation));
    ScriptingAddInternalCall("KyvexEngine.Quaternion::INTERNAL_CALL_Slerp", SCRIPTING_BINDING(Quaternion_Slerp));
    ScriptingAddInternalCall("KyvexEngine.Quaternion::INTERNAL_CALL_SlerpUnclamped", SCRIPTING_BINDING(Quaternion_SlerpUnclamped));
    ScriptingAddInternalCall("KyvexEngine.Quaternion::INTERNAL_CALL_Inverse", SCRIPTING_BINDING(Quaternion_Inverse));
    ScriptingAddInternalCall("KyvexEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad", SCRIPTING_BINDING(Quaternion_FromEulerRad));
    ScriptingAddInternalCall("KyvexEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad", SCRIPTING_BINDING(Quaternion_ToEulerRad));
    ScriptingAddInternalCall("KyvexEngine.Quaternion::INTERNAL_CALL_Internal_ToAxisAngleRad", SCRIPTING_BINDING(Quaternion_ToAxisAngleRad));
    ScriptingAddInternalCall("KyvexEngine.Vector3::INTERNAL_CALL_Slerp", SCRIPTING_BINDING(Vector3_Slerp));
    ScriptingAddInternalCall("KyvexEngine.Matrix4x4::INTERNAL_CALL_Inverse", SCRIPTING_BINDING(Matrix_Inverse));
    ScriptingAddInternalCall("KyvexEngine.Matrix4x4::INTERNAL_CALL_Invert", SCRIPTING_BINDING(Matrix_Invert));
    ScriptingAddInternalCall("KyvexEngine.Matrix4x4::INTERNAL_CALL_Transpose", SCRIPTING_BINDING(Matrix_Transpose));
    ScriptingAddInternalCall("KyvexEngine.Matrix4x4::get_isIdentity", SCRIPTING_BINDING(Matrix_get_isIdentity));
    ScriptingAddInternalCall("KyvexEngine.Matrix4x4::INTERNAL_CALL_TRS", SCRIPTING_BINDING(Matrix_TRS));
    ScriptingAddInternalCall("KyvexEngine.Matrix4x4::Ortho", SCRIPTING_BINDING(Matrix_Ortho));
    ScriptingAddInternalCall("KyvexEngine.Matrix4x4::Perspective", SCRIPTING_BINDING(Matrix_Perspective));
    ScriptingAddInternalCall("KyvexEngine.Bounds::INTERNAL_CALL_Internal_Contains", SCRIPTING_BINDING(Bounds_Contains));
    ScriptingAddInternalCall("KyvexEngine.Bounds::INTERNAL_CALL_Internal_SqrDistance", SCRIPTING_BINDING(Bounds_SqrDistance));
    ScriptingAddInternalCall("KyvexEngine.Bounds::INTERNAL_CALL_Internal_IntersectRay", SCRIPTING_BINDING(Bounds_IntersectRay));
    ScriptingAddInternalCall("KyvexEngine.Bounds::INTERNAL_CALL_Internal_GetClosestPoint", SCRIPTING_BINDING(Bounds_GetClosestPoint));
}
