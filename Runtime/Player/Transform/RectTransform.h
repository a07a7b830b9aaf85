#pragma once
// RectTransform: the Transform of UI elements. It describes a rectangle
// relative to its parent's rectangle (two anchors, an anchored position, a
// size delta and a pivot), keeps its local position at the pivot's place in
// the parent's space, updates its child RectTransforms and tells the
// components concerned ("OnRectTransformDimensionsChange") when its
// rectangle changes, and folds moves made by others back into the anchored
// position. Without a parent RectTransform the parent rectangle is empty and
// the rectangle is the size delta placed around the anchored position.
// Threading: main thread only.

#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Player/Transform/Transform.h"

namespace UI
{
class RectTransform : public Transform
{
public:
    static constexpr int kClassID = kClassID_RectTransform;
    // Bits of UpdateRect's result.
    enum { kLocalPositionChanged = 1, kRectChanged = 2 };

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int mode) override;
    void ResetToDefaults() override;
    // Added from code beside a sprite renderer: sized to its sprite and
    // pivoted on the sprite's origin, or 1 x 1 when it shows no sprite.
    void ResetUsingContext() override;
    KYVEX_DECLARE_OBJECT_TRANSFERS
    // Always listens to its own transform changes.
    void SupportedMessagesDidChange(unsigned mask) override;
    // Mode 1 (this component alone is destroyed) tells the hierarchy.
    void Deactivate(int mode) override;

    const Vector2f& GetAnchorMin() const { return m_AnchorMin; }
    const Vector2f& GetAnchorMax() const { return m_AnchorMax; }
    const Vector2f& GetAnchoredPosition() const { return m_AnchoredPosition; }
    const Vector2f& GetSizeDelta() const { return m_SizeDelta; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    float GetAnchoredPositionX() const { return m_AnchoredPosition.x; }
    float GetAnchoredPositionY() const { return m_AnchoredPosition.y; }

    // Each stores a value that differs noticeably from the current one and
    // then updates the rectangle and notifies.
    void SetAnchorMin(const Vector2f& value);
    void SetAnchorMax(const Vector2f& value);
    void SetAnchoredPosition(const Vector2f& value);
    void SetSizeDelta(const Vector2f& value);
    void SetPivot(const Vector2f& value);

    // The cached rectangle, relative to the pivot; computed first when it is all zero.
    Rectf GetRect();
    // Recomputes the rectangle and the local position; kLocalPositionChanged | kRectChanged.
    int UpdateRect();
    void UpdateRectAndNotify();

    // Keeping the world rectangle across a parent change.
    void GetRectAndPosition(Vector3f& outPosition, Rectf& outRect);
    void KeepWorldRectAfterReparent(const Vector3f& position, const Rectf& rect);

    // Called with the RectTransform whose driven properties the script
    // layer must apply again; null while no scripting runs.
    static void SetReapplyDrivenPropertiesHook(void (*hook)(RectTransform&));

    // Answers the sprite a sprite renderer shows: its rectangle in world
    // units (pixels / pixels-to-units) and the lower corner of its bounds;
    // false when it shows none. Filled by the sprite subsystem; without it
    // every sprite renderer counts as showing none.
    typedef bool (*SpriteGeometryHook)(Kyvex::Component& spriteRenderer, Vector2f& outSize, Vector2f& outBoundsMin);
    static void SetSpriteGeometryHook(SpriteGeometryHook hook);

    static void RegisterClass();
    static void InitializeClass();

protected:
    // Made only by NewObject, in Transform memory (see Transform).
    RectTransform(MemLabelIdentifier label, int mode);
    template<class T, class... Args> friend T* ::NewObject(MemLabelIdentifier label, Args&&... args);

    void DidCopyMergedValues(const Transform& from) override;

private:
    void ComputeRectInParentSpace(Rectf& outRect, Vector2f& outPivotPosition);
    void OnTransformChanged(int mask);
    void SetAndNotify(Vector2f& field, const Vector2f& value);
    void SendReapplyDrivenProperties();
    static void UpdateChildren(Transform& transform);

    Vector2f m_AnchorMin{0.5f, 0.5f};
    Vector2f m_AnchorMax{0.5f, 0.5f};
    Vector2f m_AnchoredPosition;        // parent units
    Vector2f m_SizeDelta{100.0f, 100.0f};  // parent units
    Vector2f m_Pivot{0.5f, 0.5f};       // fraction of the own rectangle
    Rectf m_Rect;                       // own space, relative to the pivot; all 0 = not computed
};
}
