#pragma once
// The physics object: makes materials, scenes, actors and shapes. One per
// foundation. Material 0 is the first material ever created.
// Threading: main thread.
#include <cstdint>
#include <vector>

#include "Kits/Physics3D/Foundation.h"
#include "Kits/Physics3D/Physics3DTypes.h"

namespace physics3d
{
class Material;
class Scene;
struct SceneDesc;
class RigidStatic;
class RigidDynamic;
class Shape;

class Physics : public KitObject
{
public:
    static constexpr uint32_t kMaxMaterials = 65535;

    // Null (reported) past kMaxMaterials live materials or for invalid values.
    Material* createMaterial(float staticFriction, float dynamicFriction, float restitution);
    uint32_t getNbMaterials() const { return uint32_t(m_Materials.size()); }
    // Copies up to count materials from index start; answers how many.
    uint32_t getMaterials(Material** buffer, uint32_t count, uint32_t start = 0) const;

    Scene* createScene(const SceneDesc& desc);  // null (reported) for an invalid description
    RigidStatic* createRigidStatic(const Pose& pose);
    RigidDynamic* createRigidDynamic(const Pose& pose);
    // flags: ShapeFlag bits. Null (reported) for invalid geometry.
    Shape* createShape(const Geometry& geometry, Material& material, uint8_t flags);

    const ToleranceScale& getTolerancesScale() const { return m_Scale; }
    // Every material, scene and actor must be released first.
    void release();

private:
    friend Physics* CreatePhysics(uint32_t, Foundation&, const ToleranceScale&);
    friend class Material;
    explicit Physics(const ToleranceScale& scale) : m_Scale(scale) {}
    ~Physics() = default;
    void forgetMaterial(Material& material);

    ToleranceScale m_Scale;
    std::vector<Material*> m_Materials;
};

// Null (reported) for a wrong version or invalid scale, or when a physics
// object exists already.
Physics* CreatePhysics(uint32_t version, Foundation& foundation, const ToleranceScale& scale);

// The kit's helper library (mass properties, joints). True when ready.
bool InitExtensions(Physics& physics);
void CloseExtensions();
} // namespace physics3d
