#pragma once
// Avatar: the rig description asset of an Animator (class 90, base
// NamedObject). It owns one avatar constant blob (the skeleton, its poses,
// the optional humanoid description and the root-motion node), allocated
// in the avatar's own chained allocator, and the name table mapping the
// constant's 32-bit name IDs back to transform paths and bone names.
// Animators bound to it link into its user list; each load and the
// avatar's destruction tell them ("OnDidModifyAvatar"), so that they drop
// what they derived from the old constant.
//
// Stored form: the named object's fields, "m_AvatarSize" (the blob's byte
// size, read first so the allocator can be prepared), "m_Avatar" (the
// constant) and "m_TOS" (the name table; of two entries with one ID the
// first is kept). A constant whose indices or counts leave its arrays is
// refused after the read with one error, and the avatar then has none.
//
// Threading: main thread.
#include <map>
#include <string>

#include "Runtime/Animation/Runtime/Allocators.h"
#include "Runtime/Animation/Runtime/AvatarConstant.h"
#include "Runtime/Animation/Runtime/RootBlob.h"
#include "Runtime/Objects/Managers/NamedObject.h"
#include "Runtime/Player/ObjectUserList.h"

class Avatar : public NamedObject
{
public:
    static constexpr int kClassID = 90;
    typedef std::map<UInt32, std::string> NameTable;

    Avatar(MemLabelIdentifier label, int mode);
    ~Avatar() override;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    // Both tell the users that the constant changed or goes away.
    void AwakeAfterLoad(int mode) override;
    void CleanupBeforeDestroy() override;
    // Rebuilds a humanoid constant's human index when its length is not the
    // human skeleton's node count.
    void CheckConsistency() override;

    const torvane::AvatarConstant* GetAsset() const { return m_Avatar; }
    // A constant whose human skeleton has at least one node.
    bool IsHuman() const { return m_Avatar != nullptr && m_Avatar->IsHuman(); }
    ObjectUserList& GetUsers() { return m_Users; }
    const NameTable& GetNameTable() const { return m_TOS; }
    UInt32 GetAvatarSize() const { return m_AvatarSize; }
    torvane::memory::ChainedAllocator& GetAllocator() { return m_Allocator; }

    // Takes a constant built in GetAllocator() and its names, as a compiler
    // makes them; `byteSize` is what is stored as the blob's size.
    void SetAsset(torvane::AvatarConstant* constant, UInt32 byteSize, NameTable names);

private:
    void RepairHumanIndex();
    void CheckConstantAfterRead(bool readWhole);

    torvane::memory::ChainedAllocator m_Allocator;
    torvane::AvatarConstant* m_Avatar = nullptr;
    NameTable m_TOS;
    UInt32 m_AvatarSize = 0;
    ObjectUserList m_Users;
};
