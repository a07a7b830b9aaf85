#pragma once
// A collision shape: one geometry at a local pose on one actor, with its
// material, shape flags, simulation and query filter data and user data.
// An actor owns its attached shapes and releases them with itself; a shape
// never attached is released by its creator. A shape holds a reference
// on the kit mesh or height field its geometry names.
// Threading: main thread, not during a simulate/fetchResults window.
#include <cstdint>
#include <vector>

#include "Kits/Physics3D/Foundation.h"
#include "Kits/Physics3D/Physics3DTypes.h"

class btCollisionShape;
class btTransform;

namespace physics3d
{
class Material;
class RigidActor;

class Shape : public KitObject
{
public:
    static bool IsValid(const Geometry& geometry);

    const Geometry& getGeometry() const { return m_Geometry; }
    void setGeometry(const Geometry& geometry);  // refused (reported) when invalid
    Pose getLocalPose() const { return m_LocalPose; }
    void setLocalPose(const Pose& pose);          // refused (reported) when invalid
    uint8_t getFlags() const { return m_Flags; }
    void setFlags(uint8_t flags);
    bool isTrigger() const { return (m_Flags & kShapeTrigger) != 0; }
    FilterData getSimulationFilterData() const { return m_SimulationFilter; }
    // New data on an attached shape makes its pairs filtered again.
    void setSimulationFilterData(const FilterData& data);
    FilterData getQueryFilterData() const { return m_QueryFilter; }
    void setQueryFilterData(const FilterData& data) { m_QueryFilter = data; }
    Material& getMaterial() const { return *m_Material; }
    void setMaterial(Material& material);
    // Metres. A mesh or height field collides the triangles that lie within
    // the sum of two actors' contact offsets of the other actor's shape.
    float getContactOffset() const { return m_ContactOffset; }
    void setContactOffset(float offset);  // >= 0 and not below the rest offset
    float getRestOffset() const { return m_RestOffset; }
    void setRestOffset(float offset);     // finite, not above the contact offset
    void* userData = nullptr;

    RigidActor* getActor() const { return m_Actor; }
    // Releases a shape that is attached to no actor; attached shapes go
    // with their actor or when detached.
    void release();

    // The Bullet shape's user pointer is the shape's material, so that the
    // combine of each new contact point reads no kit shape.
    btCollisionShape& bulletShape() const { return *m_BulletShape; }
    // Where the Bullet shape sits in the shape's frame (Bullet centres
    // height fields; identity for the other kinds).
    btTransform bulletOffset() const;

private:
    friend class Physics;
    friend class RigidActor;
    friend class Scene;
    Shape(const Geometry& geometry, Material& material, uint8_t flags);
    ~Shape();
    void rebuildBulletShape();
    void changed();

    // The filter shader's answer for each pair this shape met in its scene,
    // kept by the lower-addressed shape of the pair; the higher one knows
    // who keeps an answer about it.
    struct MetPair
    {
        const Shape* other;
        uint16_t filterFlags;
        uint16_t pairFlags;
        bool reports;  // touches of the pair are reported
    };
    // What each pair the broadphase meets and each reported touch reads (the
    // actor, the met pairs, the flags, the simulation filter data), beside
    // userData on the shape's first line.
    RigidActor* m_Actor = nullptr;
    mutable std::vector<MetPair> m_MetPairs;
    uint8_t m_Flags;
    FilterData m_SimulationFilter;
    Material* m_Material;
    Geometry m_Geometry;
    Pose m_LocalPose;
    FilterData m_QueryFilter;
    float m_ContactOffset = 0.02f;  // metres
    float m_RestOffset = 0.0f;      // metres
    btCollisionShape* m_BulletShape = nullptr;
    mutable std::vector<const Shape*> m_MetBy;
};
} // namespace physics3d
