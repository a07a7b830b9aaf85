/*
 * Keeps one physics object at a time and checks arguments before building materials, scenes,
 * actors and shapes. A refused call reports an error and returns null, so callers have to test the
 * result. CreatePhysics sets the global pointer and release clears it, which lets a new object be
 * made afterwards. Only materials are recorded here, in creation order; the other objects go
 * straight to the caller.
 */
#include "Kits/Physics3D/Physics.h"

#include <algorithm>

#include "Kits/Physics3D/Material.h"
#include "Kits/Physics3D/RigidActor.h"
#include "Kits/Physics3D/Scene.h"
#include "Kits/Physics3D/Shape.h"

namespace physics3d
{
namespace
{
Physics* gPhysics = nullptr;
bool gExtensionsOpen = false;

// The finite test also turns away infinity, which the comparison alone would let through.
bool IsPositive(float value)
{
    return IsFinite(value) && value > 0.0f;
}
} // namespace

Physics* CreatePhysics(uint32_t version, Foundation& foundation, const ToleranceScale& scale)
{
    // The version has to match exactly, so a newer caller is refused just like an older one.
    if (version != kKitVersion || !IsPositive(scale.length) || !IsPositive(scale.mass) || !IsPositive(scale.speed))
    {
        PHYSICS3D_INVALID_PARAMETER("CreatePhysics: wrong version or tolerance scale");
        return nullptr;
    }
    if (gPhysics)
    {
        PHYSICS3D_INVALID_OPERATION("CreatePhysics: a physics object exists already");
        return nullptr;
    }
    gPhysics = new Physics(scale);
    return gPhysics;
}

void Physics::release()
{
    gPhysics = nullptr;
    delete this;
}

bool InitExtensions(Physics&)
{
    gExtensionsOpen = true;
    return true;
}

void CloseExtensions()
{
    gExtensionsOpen = false;
}

Material* Physics::createMaterial(float staticFriction, float dynamicFriction, float restitution)
{
    // Counts the materials now in the list, so forgetMaterial makes room for another.
    if (m_Materials.size() >= kMaxMaterials)
    {
        ReportError(kErrorOutOfMemory, "createMaterial: too many materials", __FILE__, __LINE__);
        return nullptr;
    }
    // Friction may exceed 1, but restitution has to lie between 0 and 1 inclusive.
    if (!IsFinite(staticFriction) || staticFriction < 0.0f || !IsFinite(dynamicFriction) || dynamicFriction < 0.0f ||
        !IsFinite(restitution) || restitution < 0.0f || restitution > 1.0f)
    {
        PHYSICS3D_INVALID_PARAMETER("createMaterial: value out of range");
        return nullptr;
    }
    Material* material = new Material(*this, staticFriction, dynamicFriction, restitution);
    m_Materials.push_back(material);
    return material;
}

uint32_t Physics::getMaterials(Material** buffer, uint32_t count, uint32_t start) const
{
    uint32_t copied = 0;
    // A start at or past the end copies nothing. With 5 materials, start 3 and count 4, entries 3
    // and 4 are copied and 2 is returned.
    for (uint32_t i = start; i < m_Materials.size() && copied < count; ++i)
        buffer[copied++] = m_Materials[i];
    return copied;
}

void Physics::forgetMaterial(Material& material)
{
    // The material has to be in the list, as erasing the end iterator is undefined. Later entries
    // move down one place, so an index used with getMaterials can change.
    m_Materials.erase(std::find(m_Materials.begin(), m_Materials.end(), &material));
}

Scene* Physics::createScene(const SceneDesc& desc)
{
    if (!desc.isValid())
    {
        PHYSICS3D_INVALID_PARAMETER("createScene: invalid scene description");
        return nullptr;
    }
    return new Scene(desc);
}

RigidStatic* Physics::createRigidStatic(const Pose& pose)
{
    if (!IsValid(pose))
    {
        PHYSICS3D_INVALID_PARAMETER("createRigidStatic: invalid pose");
        return nullptr;
    }
    return new RigidStatic(pose);
}

RigidDynamic* Physics::createRigidDynamic(const Pose& pose)
{
    if (!IsValid(pose))
    {
        PHYSICS3D_INVALID_PARAMETER("createRigidDynamic: invalid pose");
        return nullptr;
    }
    return new RigidDynamic(pose);
}

Shape* Physics::createShape(const Geometry& geometry, Material& material, uint8_t flags)
{
    if (!Shape::IsValid(geometry))
    {
        PHYSICS3D_INVALID_PARAMETER("createShape: invalid geometry");
        return nullptr;
    }
    return new Shape(geometry, material, flags);
}
} // namespace physics3d
