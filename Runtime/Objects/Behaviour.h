#pragma once
// Behaviour: the abstract component that can be switched on and off. While
// it is enabled and its game object is active in the hierarchy it is a
// member of its class's update lists (m_IsAdded); otherwise it is in none.
// Subclasses embed one ListNode per list they join and add/remove those
// nodes in AddToManager / RemoveFromManager.
// Threading: main thread only.

#include <cstdint>

#include "Runtime/Objects/Component.h"

class Behaviour : public Kyvex::Component
{
public:
    static constexpr int kClassID = kClassID_Behaviour;

    Behaviour(MemLabelIdentifier label, int mode) : Kyvex::Component(label, mode) {}

    // Joins the update lists when enabled on an active game object.
    void AwakeAfterLoad(int mode) override;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    // Leaves the update lists; the operation code is not examined.
    void Deactivate(int mode) override;

    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void SetEnabled(bool enabled);
    virtual void AddToManager() = 0;
    virtual void RemoveFromManager() = 0;

    bool GetEnabled() const { return m_Enabled != 0; }
    bool IsAddedToManager() const { return m_IsAdded; }
    // Adds or removes according to `active` and the enabled flag.
    void UpdateEnabledState(bool active);

    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();

private:
    bool IsGameObjectActive() const;

    uint8_t m_Enabled = 1;   // serialized: 0 or 1
    bool m_IsAdded = false;  // in the lists through AddToManager
};
