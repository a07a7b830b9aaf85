#pragma once
// RectTransform: the Transform of UI elements. Only what the object model
// needs so far: its class identity and the anchored position that takes
// over a merged Transform's x and y; the layout itself comes later.
// Threading: main thread only.

#include "Runtime/Player/Transform/Transform.h"

namespace UI
{
class RectTransform : public Transform
{
public:
    static constexpr int kClassID = kClassID_RectTransform;

    RectTransform(MemLabelIdentifier label, int mode) : Transform(label, mode) {}
    int GetClassID() const override { return kClassID; }

    float GetAnchoredPositionX() const { return m_AnchoredPositionX; }
    float GetAnchoredPositionY() const { return m_AnchoredPositionY; }

    static void RegisterClass();

protected:
    void DidCopyMergedValues(const Transform& from) override;

private:
    float m_AnchoredPositionX = 0.0f;
    float m_AnchoredPositionY = 0.0f;
};
}
