#pragma once
// SpringJoint: keeps this body's anchor within [m_MinDistance,
// m_MaxDistance] of the connected anchor, pulled back by a spring. With
// the connected anchor configured automatically the two coincide when the
// frames are first set up, so the spring starts at rest.
// Threading: main thread.
#include "Runtime/Physics/Joint.h"

namespace Kyvex
{
class SpringJoint : public Joint
{
public:
    static constexpr int kClassID = 145;
    using Joint::Joint;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    void ResetToDefaults() override;
    // Each of the four values clamped to [0, 3.4028233e38]; nothing orders
    // the two distances.
    void CheckConsistency() override;

    float m_MinDistance = 0.0f;  // m
    float m_MaxDistance = 0.0f;  // m
    float m_Spring = 10.0f;      // N/m
    float m_Damper = 0.2f;       // N s/m

protected:
    void Create() override;
};
} // namespace Kyvex
