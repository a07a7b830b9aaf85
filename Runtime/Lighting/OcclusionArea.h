#pragma once
// A view volume of the scene's precomputed occlusion data (class 192): the
// data builder makes one cell of each. Nothing reads it at run time; it only
// carries its serialized box.
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Objects/Component.h"

class OcclusionArea : public Kyvex::Component
{
public:
    static constexpr int kClassID = 192;

    OcclusionArea(MemLabelIdentifier label, int mode) : Kyvex::Component(label, mode) { ResetToDefaults(); }
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    void ResetToDefaults() override;

    Vector3f m_Size = Vector3f::one;
    Vector3f m_Center = Vector3f::zero;
    bool m_IsViewVolume = true;
};
