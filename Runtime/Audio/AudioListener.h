#pragma once
// AudioListener: the ear of the scene. While enabled it is in the audio
// manager's listener list (most recently enabled first) and, every frame or
// fixed step (AudioBehaviour's rule), tells the sound kit where it is, how
// fast it moves and how it is oriented; it also hosts the filters of its
// game object, which then act on every source routed through the manager's
// effect groups (those that do not bypass the listener's effects).
//
// One listener is the scene's: the most recently enabled one, which both
// the sources' distances and the kit's own listener follow. Its velocity is
// the position change over the frame's (or step's) time, 0 over a time too
// short to measure, and 0 in the first update after it is enabled.
//
// Stored form: the behaviour's fields only.
// Threading: main thread.

#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Objects/ListNode.h"

class AudioListener : public AudioBehaviour
{
public:
    static constexpr int kClassID = 81;

    AudioListener(MemLabelIdentifier label, int mode) : AudioBehaviour(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    static void InitializeClass();

    // Joins the listener list (at its front), attaches the filters and sends
    // its place with no velocity.
    void AddToManager() override;
    void RemoveFromManager() override;
    // Per frame and per fixed step, as the velocity-update mode says.
    void Update() override;
    void FixedUpdate() override;

    // Moves the game object's filter units into the manager's effect group.
    void AttachFilters();
    void Update3DAttributes();

    const Vector3f& GetLastPosition() const { return m_LastPosition; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    const Matrix4x4f& GetWorldToLocalMatrix() const { return m_WorldToLocal; }
    ListNode<AudioListener>& GetNode() { return m_Node; }

private:
    VelocityUpdateMode GetVelocityUpdateMode();

    Vector3f m_LastPosition = Vector3f::zero;
    Vector3f m_Velocity = Vector3f::zero;   // the last one sent
    VelocityUpdateMode m_VelocityUpdateMode = kVelocityUpdateNotComputed;
    Matrix4x4f m_WorldToLocal;   // identity until the first update
    ListNode<AudioListener> m_Node{this};
};
