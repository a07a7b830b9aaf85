#pragma once
// RuntimeAnimatorController: the abstract asset class every animator
// controller derives from (class 93, base NamedObject, registered as
// abstract). It keeps the list of the objects that use it (animators, the
// override controllers built on it), linked both ways, so it can tell them
// when it changes. Neither the list nor anything else of its own is stored.
//
// Threading: main thread.
#include "Runtime/Objects/Managers/NamedObject.h"
#include "Runtime/Player/ObjectUserList.h"

struct MessageIdentifier;

class RuntimeAnimatorController : public NamedObject
{
public:
    static constexpr int kClassID = 93;

    RuntimeAnimatorController(MemLabelIdentifier label, int mode)
        : NamedObject(label, mode), m_Users(this, kMemDynamicArray)
    {
    }
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // Unlinks the users.
    void CleanupBeforeDestroy() override;

    // The message, without data, to every user, the last linked first.
    void SendMessageToUsers(const MessageIdentifier& message);
    ObjectUserList& GetUsers() { return m_Users; }

private:
    ObjectUserList m_Users;
};
