#pragma once
// PlatformEffector2D: a one-way platform. When a contact with one of its
// colliders begins, a contact whose normal (from the platform to the other
// body) lies outside the surface arc about the platform's local up axis is
// disabled for its whole life; the other contacts get the mixed friction
// and bounce on the surface, and on the sides lose friction and bounce
// unless m_UseSideFriction / m_UseSideBounce. It keeps no records.
// Threading: main thread, inside the world step.
#include "Runtime/Physics2D/Effector2D.h"

class PlatformEffector2D : public Effector2D
{
public:
    static constexpr int kClassID = 251;

    PlatformEffector2D(MemLabelIdentifier label, int mode) : Effector2D(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    static void InitializeClass();

    void ResetToDefaults() override;
    void CheckConsistency() override;
    void OnContactBegin(const EffectorContact& record) override;
    void FixedStep(float) override {}
    bool TracksContacts() const override { return false; }

    bool m_UseOneWay = true;
    float m_SurfaceArc = 180.0f;  // degrees, [0, 360]
    bool m_UseSideFriction = false;
    bool m_UseSideBounce = false;

private:
    // The platform's turn about z: its body's when not static, else its
    // Transform's.
    float PlatformAngle(const EffectorContact& record) const;
};
