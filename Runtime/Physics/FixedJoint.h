#pragma once
// FixedJoint: locks the relative pose the two bodies have when the kit
// joint is made. It stores no anchors: frame 0 is the body's own origin
// and orientation, frame 1 that world pose in the connected body (or the
// world).
// Threading: main thread.
#include "Runtime/Physics/Joint.h"

namespace Kyvex
{
class FixedJoint : public Joint
{
public:
    static constexpr int kClassID = 138;
    using Joint::Joint;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    void ResetToDefaults() override;

protected:
    void Create() override;
};
} // namespace Kyvex
