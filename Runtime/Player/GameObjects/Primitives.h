#pragma once
// Ready-to-draw game objects of the six built-in shapes, for the script call
// that creates a primitive: a built-in mesh in a mesh filter, a matching
// collider and a mesh renderer with the shared default material.
//
// The player core adds the components by class name through the class
// registry and sets the capsule height through the physics module's
// interface (ModuleInterfaces.h). The mesh, the filter, the renderer and the
// default material belong to the graphics classes above the core; they come
// in through PrimitiveHooks, which that layer installs. A hook left null is
// skipped, and the primitive is made without that part.
//
// Threading: main thread only. The new game object belongs to the object
// model.

namespace Kyvex
{
class Component;
class GameObject;
}

// The values scripts pass (a 32-bit integer).
enum PrimitiveType : int
{
    kPrimitiveSphere = 0,
    kPrimitiveCapsule = 1,
    kPrimitiveCylinder = 2,
    kPrimitiveCube = 3,
    kPrimitivePlane = 4,
    kPrimitiveQuad = 5,
};

struct PrimitiveHooks
{
    // The instance ID of the built-in resource of the class and name, or 0
    // (the lookup logs its own message on a miss).
    int (*getBuiltinResource)(int classID, const char* name) = nullptr;
    // Sets the shared mesh of a mesh filter by instance ID (0: no mesh); the
    // filter passes it on to the game object's mesh renderer.
    void (*setSharedMesh)(Kyvex::Component& meshFilter, int meshInstanceID) = nullptr;
    // The instance ID of the one default material every primitive shares,
    // made on first use; 0 when none could be made.
    int (*getDefaultStandardMaterial)() = nullptr;
    // Stores a material in an existing slot of a renderer.
    void (*setMaterialUnchecked)(Kyvex::Component& renderer, int slot, int materialInstanceID) = nullptr;
};

void SetPrimitiveHooks(const PrimitiveHooks& hooks);

// A new, active game object of the shape, named after it ("Sphere",
// "Capsule", ...); null for a type outside 0 to 5 (silently, nothing made).
// A component that cannot be added is logged and left out.
Kyvex::GameObject* CreatePrimitive(int type);
