#pragma once
// AreaEffector2D: pushes every body touching its colliders with one force
// of a set angle (degrees; relative to its Transform's turn about z unless
// m_UseGlobalAngle) and magnitude, plus a random variation drawn once per
// step and shared by every record, at the body's centre of mass or at the
// centre of the touching collider; it can also drag the bodies.
// Threading: main thread.
#include "Runtime/Physics2D/Effector2D.h"

class AreaEffector2D : public Effector2D
{
public:
    static constexpr int kClassID = 249;

    AreaEffector2D(MemLabelIdentifier label, int mode) : Effector2D(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    static void InitializeClass();

    void ResetToDefaults() override;
    void CheckConsistency() override;
    void OnContactBegin(const EffectorContact&) override {}
    void FixedStep(float dt) override;
    bool TracksContacts() const override { return true; }

    bool m_UseGlobalAngle = false;
    float m_ForceAngle = 0.0f;       // degrees, [-359.9999, 359.9999]
    float m_ForceMagnitude = 10.0f;  // [-1e6, 1e6]
    float m_ForceVariation = 0.0f;   // [-1e6, 1e6]
    float m_Drag = 0.0f;             // [0, 1e6]
    float m_AngularDrag = 0.0f;      // [0, 1e6]
    UInt8 m_ForceTarget = 0;         // 0 the rigidbody, 1 the collider

private:
    EffectorRandom m_Random;
};
