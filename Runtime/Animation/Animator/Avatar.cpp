/*
 * Loads, checks and hands out one avatar constant whose memory lies in the object's own allocator.
 * Reading fills the constant and the name table, then repairs or refuses the constant before
 * waking tells the users about it. The pointer and the allocator go together: the pointer is
 * cleared first wherever the blocks are released.
 */
#include "Runtime/Animation/Animator/Avatar.h"

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Serialize/Transfer/OffsetPtr.h"

Avatar::Avatar(MemLabelIdentifier label, int mode) : NamedObject(label, mode), m_Users(this, kMemDynamicArray) {}

Avatar::~Avatar()
{
    m_Users.Clear();
    m_TOS.clear();
    m_Avatar = nullptr;
    m_Allocator.Reset();
}

template<class TransferFunction>
void Avatar::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    torvane::TransferRootBlob(transfer, m_Allocator, m_AvatarSize, m_Avatar, "m_AvatarSize", "m_Avatar");
    // Taken before the names are read, so it tells whether the blob itself arrived whole;
    // transfers that cannot stop count as whole.
    bool readWhole = true;
    if constexpr (blob_detail::StoppableRead<TransferFunction>)
        readWhole = !transfer.IsReadAborted();
    transfer.Transfer(m_TOS, "m_TOS");
    if (transfer.IsReading())
        CheckConstantAfterRead(readWhole);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(Avatar)

void Avatar::RegisterClass()
{
    RegisterClassAfterBase<Avatar, NamedObject>("Avatar", false);
}

void Avatar::AwakeAfterLoad(int mode)
{
    NamedObject::AwakeAfterLoad(mode);
    m_Users.SendMessage(kOnDidModifyAvatar);
}

void Avatar::CleanupBeforeDestroy()
{
    // Sent while the list is still filled; after Clear nobody would be left to hear it.
    m_Users.SendMessage(kOnDidModifyAvatar);
    m_Users.Clear();
    NamedObject::CleanupBeforeDestroy();
}

void Avatar::CheckConsistency()
{
    NamedObject::CheckConsistency();
    RepairHumanIndex();
}

// Only the length is compared: with 25 human nodes, an index of 0 entries is resized and rebuilt,
// while one of 25 is left as it is, whatever it holds.
void Avatar::RepairHumanIndex()
{
    if (!IsHuman())
        return;
    const torvane::Skeleton& human = *m_Avatar->m_Human->m_Skeleton;
    if (m_Avatar->m_HumanSkeletonIndexArray.size() == human.GetNodeCount())
        return;
    // The old entries stay in the allocator's blocks until it is reset.
    if (!m_Avatar->m_HumanSkeletonIndexArray.Resize(human.GetNodeCount(), m_Allocator))
        return;
    // Stands in for an absent avatar skeleton, so the map is still built, against zero nodes.
    static const torvane::Skeleton kNoNodes;
    const torvane::Skeleton& avatar = m_Avatar->m_AvatarSkeleton.IsNull() ? kNoNodes : *m_Avatar->m_AvatarSkeleton;
    torvane::BuildNodeIndexMap(m_Avatar->m_HumanSkeletonIndexArray, human, avatar);
}

void Avatar::CheckConstantAfterRead(bool readWhole)
{
    if (m_Avatar == nullptr)
        return;
    std::string problem;
    if (readWhole)
    {
        // A human index of the wrong length is repaired, as for a loaded
        // asset; everything else must be as stored.
        RepairHumanIndex();
        problem = torvane::ValidateAvatarConstant(*m_Avatar);
        if (!problem.empty())
            ErrorStringObject(std::string("Avatar ") + GetName() + " has an invalid avatar constant (" + problem +
                                  "); the avatar is used without it.",
                              GetInstanceID());
    }
    // After a stopped read, problem is still empty, so readWhole has to be tested too.
    if (!readWhole || !problem.empty())
    {
        // A stopped read has already said why; either way nothing partial is kept.
        m_Avatar = nullptr;
        m_Allocator.Reset();
    }
}

// Stores without validating or messaging users. The constant must lie in m_Allocator, whose reset
// ends its life.
void Avatar::SetAsset(torvane::AvatarConstant* constant, UInt32 byteSize, NameTable names)
{
    m_Avatar = constant;
    m_AvatarSize = byteSize;
    m_TOS = std::move(names);
}
