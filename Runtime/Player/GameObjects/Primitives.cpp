/*
 * Builds a primitive from one table row, picked by its type, that names the game object, the
 * collider class and the mesh and says how the collider is finished. CreatePrimitive adds the
 * components by name, then sets the mesh, fits the collider and sets the material; the mesh has to
 * come before the collider, which may be reset to fit it. Mesh and material go through g_Hooks,
 * shared state that SetPrimitiveHooks must fill before a primitive is made. A component missing
 * after creation just makes its step do nothing.
 */
#include "Runtime/Player/GameObjects/Primitives.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/GameObjects/GameObjectLookups.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/ModuleInterfaces.h"

namespace
{
// Classes of the graphics and physics layers, by ID.
const int kMeshFilterClassID = 33;
const int kRendererClassID = 25;
const int kColliderClassID = 56;
const int kCapsuleColliderClassID = 136;

const float kCapsuleHeight = 2.0f;

// What the collider needs once the mesh is in place.
enum ColliderTreatment
{
    kLeaveCollider,
    kSetCapsuleHeight,
    kResetCollider,  // reset and awoken again, so that it fits the mesh
};

struct PrimitiveShape
{
    const char* name;
    const char* colliderClass;
    const char* meshName;
    ColliderTreatment treatment;
};

// Indexed by PrimitiveType. The cylinder has no collider of its own shape.
const PrimitiveShape kShapes[] = {
    {"Sphere", "SphereCollider", "New-Sphere.fbx", kLeaveCollider},
    {"Capsule", "CapsuleCollider", "New-Capsule.fbx", kSetCapsuleHeight},
    {"Cylinder", "CapsuleCollider", "New-Cylinder.fbx", kSetCapsuleHeight},
    {"Cube", "BoxCollider", "Cube.fbx", kResetCollider},
    {"Plane", "MeshCollider", "New-Plane.fbx", kResetCollider},
    {"Quad", "MeshCollider", "Quad.fbx", kResetCollider},
};

PrimitiveHooks g_Hooks;

void SetBuiltinMesh(Kyvex::GameObject& gameObject, const char* meshName)
{
    Kyvex::Component* filter = gameObject.QueryComponentOfClass(kMeshFilterClassID);
    if (!filter || !g_Hooks.setSharedMesh)
        return;
    // Without a lookup hook the filter is still set, with mesh 0.
    const int mesh = g_Hooks.getBuiltinResource ? g_Hooks.getBuiltinResource(kClassID_Mesh, meshName) : 0;
    g_Hooks.setSharedMesh(*filter, mesh);
}

void FitCollider(Kyvex::GameObject& gameObject, ColliderTreatment treatment)
{
    if (treatment == kSetCapsuleHeight)
    {
        Kyvex::Component* capsule = gameObject.QueryComponentExact(kCapsuleColliderClassID);
        if (capsule && GetIPhysics())
            GetIPhysics()->SetCapsuleHeight(*capsule, kCapsuleHeight);
    }
    else if (treatment == kResetCollider)
    {
        // The query by the base class finds a box and a mesh collider alike.
        if (Kyvex::Component* collider = gameObject.QueryComponentOfClass(kColliderClassID))
            ResetAndAwakeNewObject(*collider);
    }
}

void SetDefaultMaterial(Kyvex::GameObject& gameObject)
{
    Kyvex::Component* renderer = gameObject.QueryComponentOfClass(kRendererClassID);
    if (!renderer || !g_Hooks.setMaterialUnchecked)
        return;
    const int material = g_Hooks.getDefaultStandardMaterial ? g_Hooks.getDefaultStandardMaterial() : 0;
    g_Hooks.setMaterialUnchecked(*renderer, 0, material);
}
}

void SetPrimitiveHooks(const PrimitiveHooks& hooks)
{
    // Replaces the whole set, so a hook left null in `hooks` clears the earlier one.
    g_Hooks = hooks;
}

Kyvex::GameObject* CreatePrimitive(int type)
{
    // The cast lets one comparison reject both ends: -1 becomes a huge unsigned number, far above
    // the six rows.
    if (static_cast<unsigned>(type) >= sizeof(kShapes) / sizeof(kShapes[0]))
        return nullptr;
    const PrimitiveShape& shape = kShapes[type];
    Kyvex::GameObject& gameObject =
        CreateGameObject(shape.name, "MeshFilter", shape.colliderClass, "MeshRenderer", nullptr);
    SetBuiltinMesh(gameObject, shape.meshName);
    FitCollider(gameObject, shape.treatment);
    SetDefaultMaterial(gameObject);
    return &gameObject;
}
