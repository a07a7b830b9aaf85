#pragma once
// PointEffector2D: pushes (positive magnitude) or pulls the bodies touching
// its colliders along the line from a source point (its body's origin, its
// Transform's position, or the centre of its touching collider) to the
// body, with a magnitude that is constant or falls off with the scaled
// distance (never below 1), plus a random variation drawn once per step; it
// can also drag the bodies. A body exactly at the source gets no force.
// Threading: main thread.
#include "Runtime/Physics2D/Effector2D.h"
#include "Runtime/Physics2D/World/Math.h"

class PointEffector2D : public Effector2D
{
public:
    static constexpr int kClassID = 250;
    enum ForceMode : UInt8
    {
        kConstant = 0,
        kInverseLinear = 1,
        kInverseSquared = 2,
    };

    PointEffector2D(MemLabelIdentifier label, int mode) : Effector2D(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    void ResetToDefaults() override;
    void CheckConsistency() override;
    void OnContactBegin(const EffectorContact&) override {}
    void FixedStep(float dt) override;
    bool TracksContacts() const override { return true; }

    float m_ForceMagnitude = -10.0f;  // [-1e6, 1e6]; negative attracts
    float m_ForceVariation = 0.0f;    // [-1e6, 1e6]
    float m_DistanceScale = 1.0f;     // [0.0001, 1e6]
    float m_Drag = 0.0f;              // [0, 1e6]
    float m_AngularDrag = 0.0f;       // [0, 1e6]
    UInt8 m_ForceSource = 0;          // 0 the rigidbody, 1 the collider
    UInt8 m_ForceTarget = 0;          // 0 the rigidbody, 1 the collider
    UInt8 m_ForceMode = kConstant;

private:
    b2Vec2 SourcePoint(const EffectorContact& record) const;
    EffectorRandom m_Random;
};
