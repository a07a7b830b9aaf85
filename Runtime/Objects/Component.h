#pragma once
// Component: the base of everything a game object carries (Transforms,
// renderers, colliders, behaviours, scripts). Holds the reference to its
// owning game object (null while detached), forwards names and messages to
// it, and defines the operations through which the game object talks to its
// components. The game object does not own its components; the destroy code
// frees them.
// Threading: main thread only.

#include "Runtime/Objects/ComponentLookupVersion.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ObjectTransfer.h"

class GenerateIDFunctor;

namespace Kyvex
{
class GameObject;

class Component : public EditorExtension
{
public:
    static constexpr int kClassID = kClassID_Component;

    Component(MemLabelIdentifier label, int mode) : EditorExtension(label, mode) {}

    // Re-adds this component to a game object that does not list it
    // (RepairOwnerListing).
    void CheckConsistency() override;
    // The game object's name; the class name while detached.
    const char* GetName() const override;
    void SetName(const char* name) override;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS

    // Bits this component contributes to its game object's supported-messages mask.
    virtual unsigned GetSupportedMessages() { return 0; }
    // Told the game object's combined mask whenever it changes.
    virtual void SupportedMessagesDidChange(unsigned mask) {}
    // Called before the component or its game object is destroyed.
    virtual void WillDestroy() {}
    // The game object stopped being active (mode 0), is being destroyed
    // (mode 2), or this component alone is destroyed (mode 1).
    virtual void Deactivate(int mode) {}

    GameObject* GetGameObject() const { return m_GameObject; }
    int GetGameObjectInstanceID() const;
    // Delivers to every component of the owner; nothing when detached.
    void SendMessage(const MessageIdentifier& message, MessageData& data);
    // Reports the owner's instance ID (0 while detached) to the collector
    // that unloads objects nothing references any more.
    void ReportGameObjectToCollector(GenerateIDFunctor& collector) const;

    // Sets the owner reference only; GameObject keeps its list in step.
    void SetGameObjectInternal(GameObject* gameObject)
    {
        m_GameObject = gameObject;
        BumpComponentLookupVersion();
    }

    // Lists this component in the game object it names when that game
    // object does not (its stored list lost or misnamed the entry), so the
    // game object frees it with itself and no clean-up of the component is
    // left reading a freed game object. A load runs it for every component
    // after the component's own repair, whether or not that repair calls
    // the base class's.
    void RepairOwnerListing();

    static void RegisterClass();

protected:
    // True when this component's own repair has nothing to do: detached, or
    // listed by its game object.
    bool IsListedByItsGameObject() const;

private:
    GameObject* m_GameObject = nullptr;
};
}
