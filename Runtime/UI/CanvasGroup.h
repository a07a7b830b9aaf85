#pragma once
// UI::CanvasGroup (class 225): governs a sub-tree of UI elements at once. It
// fades everything below it (alpha), makes the controls below it
// non-interactive, lets the graphics below it ignore pointer hits, and can
// cut its sub-tree off from the groups above it. The group only stores its
// four values and tells its sub-tree ("OnCanvasGroupChanged") when they may
// have changed; receivers re-read the values themselves.
//
// Threading: main thread only.
#include "Runtime/Objects/Behaviour.h"

class Transform;
struct MessageData;

namespace UI
{
class CanvasGroup : public Behaviour
{
public:
    static constexpr int kClassID = 225;

    CanvasGroup(MemLabelIdentifier label, int mode) : Behaviour(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void AddToManager() override { NotifyCanvasGroupChanged(); }
    void RemoveFromManager() override { NotifyCanvasGroupChanged(); }

    static void RegisterClass();
    static void InitializeClass();

    float GetAlpha() const { return m_Alpha; }
    // A new value is clamped to 0..1 and announced; an equal one does nothing.
    void SetAlpha(float alpha);
    bool GetInteractable() const { return m_Interactable; }
    bool GetBlocksRaycasts() const { return m_BlocksRaycasts; }
    bool GetIgnoreParentGroups() const { return m_IgnoreParentGroups; }
    // Sends "OnCanvasGroupChanged" to the game object and its descendants
    // while the game object is active in the hierarchy.
    void NotifyCanvasGroupChanged();

    // The product of the enabled groups' alphas from `start` up to, not
    // including, `stop` (null: the top), times `factor`. Only the first group
    // of a game object counts; a group that ignores parent groups ends the
    // walk and the result then leaves `factor` out.
    static float ComputeInheritedAlpha(Transform& start, const Transform* stop, float factor);

private:
    void OnTransformParentChanged(MessageData&) { NotifyCanvasGroupChanged(); }

    float m_Alpha = 1.0f;  // 0..1
    bool m_Interactable = true;
    bool m_BlocksRaycasts = true;
    bool m_IgnoreParentGroups = false;
};
}
