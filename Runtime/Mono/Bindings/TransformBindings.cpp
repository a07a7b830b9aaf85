// Bindings of KyvexEngine.Transform: local and world pose, the parent link,
// the matrices, point and direction conversion, rotation about an axis and
// hierarchy navigation. Rotations are stored normalised (a rotation shorter
// than 1e-5 becomes the identity); refused re-parenting is silent.
#include <string>

#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Player/GameObjects/GameObjectLookups.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
// Receiver lookup for the bindings below. It yields a reference and raises for a null or destroyed
// object, whereas ScriptingGetNativeObject, used for a new parent, yields a pointer that may be
// null.
Transform& Self(ScriptingObjectPtr self)
{
    return ScriptingGetNativeReceiver<Transform>(self);
}

// In this group, getters fill the caller's struct through out and setters read theirs through a
// const pointer. Both pointers are dereferenced directly, so the managed side must pass the
// address of a real struct.
void Transform_get_position(ScriptingObjectPtr self, Vector3f* out) { *out = Self(self).GetPosition(); }
void Transform_set_position(ScriptingObjectPtr self, const Vector3f* value) { Self(self).SetPosition(*value); }
void Transform_get_localPosition(ScriptingObjectPtr self, Vector3f* out) { *out = Self(self).GetLocalPosition(); }
void Transform_set_localPosition(ScriptingObjectPtr self, const Vector3f* value) { Self(self).SetLocalPosition(*value); }
void Transform_get_rotation(ScriptingObjectPtr self, Quaternionf* out) { *out = Self(self).GetRotation(); }
// The Safe setter applies the normalising rule, since a script can pass any four numbers: (0, 0,
// 0, 2) is stored as (0, 0, 0, 1), and (0, 0, 0, 0) becomes the identity.
void Transform_set_rotation(ScriptingObjectPtr self, const Quaternionf* value) { Self(self).SetRotationSafe(*value); }
void Transform_get_localRotation(ScriptingObjectPtr self, Quaternionf* out) { *out = Self(self).GetLocalRotation(); }
// Same treatment as the world rotation, but relative to the parent.
void Transform_set_localRotation(ScriptingObjectPtr self, const Quaternionf* value) { Self(self).SetLocalRotationSafe(*value); }
void Transform_get_localScale(ScriptingObjectPtr self, Vector3f* out) { *out = Self(self).GetLocalScale(); }
void Transform_set_localScale(ScriptingObjectPtr self, const Vector3f* value) { Self(self).SetLocalScale(*value); }
// Read-only. Under a rotated child of a non-uniformly scaled parent the world transform can
// contain shear, which three scale numbers cannot express, so the value is an approximation there.
void Transform_get_lossyScale(ScriptingObjectPtr self, Vector3f* out) { *out = Self(self).GetWorldScaleLossy(); }
void Transform_get_worldToLocalMatrix(ScriptingObjectPtr self, Matrix4x4f* out) { *out = Self(self).GetWorldToLocalMatrix(); }
void Transform_get_localToWorldMatrix(ScriptingObjectPtr self, Matrix4x4f* out) { *out = Self(self).GetLocalToWorldMatrix(); }

// GetParent's pointer goes straight to the wrapper lookup, with no separate case here for a
// transform at the top of its hierarchy.
ScriptingObjectPtr Transform_get_parentInternal(ScriptingObjectPtr self)
{
    return ScriptingWrapperFor(Self(self).GetParent());
}

// The property form keeps the world pose. A child at world (1, 0, 0) put under an unrotated,
// unscaled parent at (5, 0, 0) stays where it is, and its local position becomes (-4, 0, 0).
void Transform_set_parentInternal(ScriptingObjectPtr self, ScriptingObjectPtr parent)
{
    // A null or destroyed parent becomes a null pointer instead of raising, so a script can detach
    // the transform by assigning null.
    Self(self).SetParent(ScriptingGetNativeObject<Transform>(parent), kWorldPositionStays);
}

// Lets the script choose which pose survives. With worldPositionStays 0, a child at local (1, 0,
// 0) keeps that local position and, under an unrotated, unscaled parent at (5, 0, 0), moves to
// world (6, 0, 0).
void Transform_SetParent(ScriptingObjectPtr self, ScriptingObjectPtr parent, uint8_t worldPositionStays)
{
    Self(self).SetParent(ScriptingGetNativeObject<Transform>(parent),
                         worldPositionStays != 0 ? kWorldPositionStays : kLocalPositionStays);
}

// The angle arrives in radians (the managed side converts from degrees).
void Transform_RotateAroundInternal(ScriptingObjectPtr self, const Vector3f* axis, float radians)
{
    // A quarter turn, for example, arrives as about 1.5708.
    Self(self).RotateAround(*axis, radians);
}

// This and the two point conversions return their vector by value, unlike the property getters
// with their out pointer; the managed declarations must expect that form.
Vector3f Transform_TransformDirection(ScriptingObjectPtr self, const Vector3f* direction)
{
    return Self(self).TransformDirection(*direction);
}

Vector3f Transform_TransformPoint(ScriptingObjectPtr self, const Vector3f* point)
{
    return Self(self).TransformPoint(*point);
}

// Reverse of TransformPoint: takes a world point and gives it in this transform's local space.
Vector3f Transform_InverseTransformPoint(ScriptingObjectPtr self, const Vector3f* point)
{
    return Self(self).InverseTransformPoint(*point);
}

// GetRoot returns a reference, so its address is never null and there is always a transform to
// wrap, unlike with the parent.
ScriptingObjectPtr Transform_get_root(ScriptingObjectPtr self) { return ScriptingWrapperFor(&Self(self).GetRoot()); }
int Transform_get_childCount(ScriptingObjectPtr self) { return Self(self).GetChildrenCount(); }

void Transform_SetAsFirstSibling(ScriptingObjectPtr self)
{
    // Index 0 is the first place among the siblings.
    Self(self).SetSiblingIndex(0, true);
}

// Inactive children count too.
ScriptingObjectPtr Transform_Find(ScriptingObjectPtr self, ICallString path)
{
    // Resolved in its own statement so that a bad receiver raises before the path is converted.
    Transform& transform = Self(self);
    return ScriptingWrapperFor(FindRelativeTransformWithPath(transform, path.ToUTF8(), false));
}

uint8_t Transform_IsChildOf(ScriptingObjectPtr self, ScriptingObjectPtr parent)
{
    Transform& transform = Self(self);
    // The parent goes through the receiver lookup too, so a null or destroyed one raises here,
    // while SetParent accepts it as no parent. Self is resolved first and therefore raises first
    // when both are dead.
    return transform.IsChildOf(ScriptingGetNativeReceiver<Transform>(parent));
}

ScriptingObjectPtr Transform_GetChild(ScriptingObjectPtr self, int index)
{
    Transform& transform = Self(self);
    // With 3 children, 0 to 2 pass while -1 and 3 raise; with none, every index raises. The code
    // relies on the raise leaving the method, because GetChild comes next with the same index.
    if (index < 0 || index >= transform.GetChildrenCount())
        ScriptingRaiseKyvexException("Transform child out of bounds");
    return ScriptingWrapperFor(&transform.GetChild(index));
}
}

void RegisterTransformBindings()
{
    const struct
    {
        // Entries that pass vectors, rotations or matrices carry an INTERNAL_ prefix; those with
        // only objects, strings and numbers use the plain method name.
        const char* name;
        const void* function;
    } bindings[] = {
        {"INTERNAL_get_position", SCRIPTING_BINDING(Transform_get_position)},
        {"INTERNAL_set_position", SCRIPTING_BINDING(Transform_set_position)},
        {"INTERNAL_get_localPosition", SCRIPTING_BINDING(Transform_get_localPosition)},
        {"INTERNAL_set_localPosition", SCRIPTING_BINDING(Transform_set_localPosition)},
        {"INTERNAL_get_rotation", SCRIPTING_BINDING(Transform_get_rotation)},
        {"INTERNAL_set_rotation", SCRIPTING_BINDING(Transform_set_rotation)},
        {"INTERNAL_get_localRotation", SCRIPTING_BINDING(Transform_get_localRotation)},
        {"INTERNAL_set_localRotation", SCRIPTING_BINDING(Transform_set_localRotation)},
        {"INTERNAL_get_localScale", SCRIPTING_BINDING(Transform_get_localScale)},
        {"INTERNAL_set_localScale", SCRIPTING_BINDING(Transform_set_localScale)},
        {"get_parentInternal", SCRIPTING_BINDING(Transform_get_parentInternal)},
        {"set_parentInternal", SCRIPTING_BINDING(Transform_set_parentInternal)},
        {"SetParent", SCRIPTING_BINDING(Transform_SetParent)},
        {"INTERNAL_get_worldToLocalMatrix", SCRIPTING_BINDING(Transform_get_worldToLocalMatrix)},
        {"INTERNAL_get_localToWorldMatrix", SCRIPTING_BINDING(Transform_get_localToWorldMatrix)},
        {"INTERNAL_CALL_RotateAroundInternal", SCRIPTING_BINDING(Transform_RotateAroundInternal)},
        {"INTERNAL_CALL_TransformDirection", SCRIPTING_BINDING(Transform_TransformDirection)},
        {"INTERNAL_CALL_TransformPoint", SCRIPTING_BINDING(Transform_TransformPoint)},
        {"INTERNAL_CALL_InverseTransformPoint", SCRIPTING_BINDING(Transform_InverseTransformPoint)},
        {"get_root", SCRIPTING_BINDING(Transform_get_root)},
        {"get_childCount", SCRIPTING_BINDING(Transform_get_childCount)},
        {"SetAsFirstSibling", SCRIPTING_BINDING(Transform_SetAsFirstSibling)},
        {"Find", SCRIPTING_BINDING(Transform_Find)},
        {"INTERNAL_get_lossyScale", SCRIPTING_BINDING(Transform_get_lossyScale)},
        {"IsChildOf", SCRIPTING_BINDING(Transform_IsChildOf)},
        {"GetChild", SCRIPTING_BINDING(Transform_GetChild)},
    };
    // "Find" is registered as "KyvexEngine.Transform::Find"; the joined string exists only for the
    // length of the call.
    for (const auto& binding : bindings)
        ScriptingAddInternalCall((std::string("KyvexEngine.Transform::") + binding.name).c_str(), binding.function);
}
