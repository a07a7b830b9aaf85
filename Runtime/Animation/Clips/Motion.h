#pragma once
// Motion: the abstract asset class of anything an animator state can play;
// AnimationClip is its only concrete class. Its stored form is the named
// object's. Class 207, base NamedObject (130), registered as abstract. It
// keeps the list of the assets that use it (controllers, override
// controllers), linked both ways, so it can tell them when it changes or
// goes away ("OnDidModifyMotion", "OnDidDeleteMotion").
//
// Threading: main thread.
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Objects/Managers/NamedObject.h"
#include "Runtime/Player/ObjectUserList.h"

struct MessageIdentifier;

class Motion : public NamedObject
{
public:
    static constexpr int kClassID = 207;

    Motion(MemLabelIdentifier label, int mode) : NamedObject(label, mode), m_Users(this, kMemDynamicArray) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // Unlinks the users.
    void CleanupBeforeDestroy() override;

    // The message, without data, to every user, the last linked first.
    void SendMessageToUsers(const MessageIdentifier& message) { m_Users.SendMessage(message); }
    // Links `user` and this motion's list to each other.
    void AddUser(ObjectUserList& user) { ObjectUserList::AddUser(user, m_Users); }
    ObjectUserList& GetUsers() { return m_Users; }

    virtual float GetMuscleClipDuration() const = 0;
    virtual float GetAverageAngularSpeed() const = 0;
    virtual Vector3f GetAverageSpeed() const = 0;
    virtual float GetEffectiveSpeed() const = 0;
    virtual bool HasHumanoidCurves() const = 0;
    virtual bool IsLoopTime() const = 0;
    virtual bool IsLegacy() const = 0;

private:
    ObjectUserList m_Users;
};
