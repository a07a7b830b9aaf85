#pragma once
// A door of the scene's precomputed occlusion data (class 41): while open
// the gate it stands for lets visibility through; closed, the cells behind
// it are hidden. A portal whose game object is inactive counts as open.
// gateIndex is -1 until the renderer scene builds its gate states for the
// loaded occlusion data; from then on every awake (load, activation) and
// every deactivation pushes the portal's state to its gate.
//
// Threading: main thread, outside culling.
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Objects/Component.h"

class OcclusionPortal : public Kyvex::Component
{
public:
    static constexpr int kClassID = 41;

    OcclusionPortal(MemLabelIdentifier label, int mode) : Kyvex::Component(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    void AwakeAfterLoad(int mode) override;
    void Deactivate(int mode) override;

    bool GetOpen() const { return m_Open; }
    // Stores the state and pushes it to the gate (when it has one).
    void SetOpen(bool open);
    int GetGateIndex() const { return m_GateIndex; }
    void SetGateIndex(int gateIndex) { m_GateIndex = gateIndex; }

    Vector3f m_Center = Vector3f::zero;
    Vector3f m_Size = Vector3f::one;

private:
    int m_GateIndex = -1;
    bool m_Open = true;
};

// Open when the portal has no game object, its game object is inactive, or
// it is set open.
bool IsPortalOpen(const OcclusionPortal& portal);
