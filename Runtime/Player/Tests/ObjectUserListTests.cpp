// Object user lists: links stay mutual through moves, clears and removals,
// and the message fan-out survives receivers unlinking during delivery.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Player/ObjectUserList.h"
#include "Runtime/Player/Tests/GameObjects/GameObjectsTestSupport.h"

namespace
{
// The stand-in mesh filter receives the modification message.
constexpr int kReceiverClassID = 33;

// Receivers in delivery order. An object that hears the message twice appears twice, which the
// unlink test relies on.
std::vector<Object*> gReceived;
// Extra action for a delivery. It runs after the receiver has been recorded, so a receiver that
// unlinks itself here still counts as reached.
std::function<void(Object*)> gOnReceive;

void RecordReceiver(Object* receiver, int, MessageData&)
{
    gReceived.push_back(receiver);
    if (gOnReceive)
        gOnReceive(receiver);
}

// Every entry's counterpart points back at it.
void ExpectMutual(const ObjectUserList& list)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        const ObjectUserList::Entry& entry = list[i];
        // The index also tells which kind of counterpart this is: -1 means a node, anything else
        // is a position in another list. It has to be tested before the cast, because the two
        // kinds are reached through the same pointer.
        if (entry.index == -1)
        {
            const auto* node = static_cast<const ObjectUserNode*>(entry.other);
            EXPECT_EQ(node->GetTarget(), &list);
            EXPECT_EQ(node->GetIndex(), static_cast<int>(i));
        }
        else
        {
            const auto& other = *static_cast<const ObjectUserList*>(entry.other);
            // A fatal check, so a stale index ends the helper here instead of reading past the end
            // of the other list below.
            ASSERT_LT(static_cast<size_t>(entry.index), other.size());
            EXPECT_EQ(other[entry.index].other, &list);
            EXPECT_EQ(other[entry.index].index, static_cast<int>(i));
        }
    }
}

class ObjectUserListTest : public GameObjectsTest
{
protected:
    void SetUp() override
    {
        GameObjectsTest::SetUp();
        gReceived.clear();
        // An empty function means record only. The tests store lambdas that refer to their own
        // local vectors, so a hook must not outlive its test; TearDown empties it again for the
        // same reason.
        gOnReceive = nullptr;
        RegisterMessageCallback(kReceiverClassID, kOnDidModifyAnimatorController, RecordReceiver, 0);
        InitializeMessageForwarders();
    }
    void TearDown() override
    {
        gOnReceive = nullptr;
        GameObjectsTest::TearDown();
    }
    ObjectUserList& NewList(Object* owner = nullptr)
    {
        // Each list is allocated on its own because entries hold its address. Growing the vector
        // then moves only the owning pointers, and the links between lists and nodes stay valid.
        m_Lists.push_back(std::make_unique<ObjectUserList>(owner, kMemDefault));
        return *m_Lists.back();
    }
    ObjectUserNode& NewNode(Object* owner = nullptr)
    {
        m_Nodes.push_back(std::make_unique<ObjectUserNode>(owner));
        return *m_Nodes.back();
    }

private:
    std::vector<std::unique_ptr<ObjectUserList>> m_Lists;
    // Declared after the lists, so the nodes are destroyed first, while the lists they may still
    // be linked to exist.
    std::vector<std::unique_ptr<ObjectUserNode>> m_Nodes;
};
}

TEST_F(ObjectUserListTest, NodeMovedToASecondListLeavesTheFirstConsistent)
{
    ObjectUserList& first = NewList();
    ObjectUserList& second = NewList();
    ObjectUserList& peer = NewList();
    ObjectUserNode& moving = NewNode();
    ObjectUserNode& staying = NewNode();
    // The three links go in as a node at 0, a list at 1 and a node at 2. Taking out the one at 0
    // forces a remaining entry to change position, and ExpectMutual then fails if its counterpart
    // still stores the old index.
    moving.SetTarget(first);
    ObjectUserList::AddUser(first, peer);
    staying.SetTarget(first);

    // Retargeting a linked node must first take it out of its old list: the first list drops from
    // three entries to two, and the node becomes entry 0 of the second.
    moving.SetTarget(second);
    EXPECT_EQ(first.size(), 2u);
    EXPECT_EQ(second.size(), 1u);
    EXPECT_EQ(moving.GetTarget(), &second);
    EXPECT_EQ(moving.GetIndex(), 0);
    ExpectMutual(first);
    ExpectMutual(second);
    ExpectMutual(peer);

    // Removing the last entry moves nothing.
    staying.Clear();
    EXPECT_EQ(staying.GetTarget(), nullptr);
    EXPECT_EQ(staying.GetIndex(), -1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].other, &peer);
    ExpectMutual(first);
    ExpectMutual(peer);
}

TEST_F(ObjectUserListTest, ClearingAMixedListUnlinksBothKinds)
{
    ObjectUserList& used = NewList();
    ObjectUserList& userA = NewList();
    ObjectUserList& userB = NewList();
    ObjectUserList& unrelated = NewList();
    ObjectUserNode& nodeA = NewNode();
    ObjectUserNode& nodeB = NewNode();
    // Gives userA a link that has nothing to do with the list being cleared. It must survive as
    // the single entry of userA, while userB, linked to that list alone, ends up empty.
    ObjectUserList::AddUser(userA, unrelated);
    nodeA.SetTarget(used);
    ObjectUserList::AddUser(used, userA);
    nodeB.SetTarget(used);
    // Here the cleared list is the second argument, and two lines above it was the first. Either
    // way both lists get an entry, so Clear has to undo links made from both sides.
    ObjectUserList::AddUser(userB, used);

    used.Clear();
    EXPECT_EQ(used.size(), 0u);
    for (ObjectUserNode* node : {&nodeA, &nodeB})
    {
        EXPECT_EQ(node->GetTarget(), nullptr);
        EXPECT_EQ(node->GetIndex(), -1);
    }
    EXPECT_EQ(userB.size(), 0u);
    ASSERT_EQ(userA.size(), 1u);
    EXPECT_EQ(userA[0].other, &unrelated);
    ExpectMutual(userA);
    ExpectMutual(unrelated);
}

TEST_F(ObjectUserListTest, MessageReachesEveryUserWhileReceiversUnlink)
{
    ObjectUserList& used = NewList();
    std::vector<Object*> owners;
    std::vector<ObjectUserNode*> nodes;
    for (int i = 0; i < 4; ++i)
    {
        owners.push_back(&NewDetached(kReceiverClassID));
        nodes.push_back(&NewNode(owners.back()));
        // Nodes 0 to 3 take positions 0 to 3, and the silent list added below takes position 4.
        nodes.back()->SetTarget(used);
    }
    // A user of another class is linked but not a receiver.
    Object& silent = NewDetached(20);
    ObjectUserList& silentList = NewList(&silent);
    ObjectUserList::AddUser(used, silentList);

    // The second user unlinks itself when it hears the message.
    gOnReceive = [&](Object* receiver) {
        if (receiver == owners[1])
            nodes[1]->Clear();
    };
    used.SendMessage(kOnDidModifyAnimatorController);
    // Delivery runs from the last position down to 0. The silent owner at 4 leaves no record, and
    // receiver 1 removing itself does not make receiver 0 get skipped or heard twice.
    std::vector<Object*> expected = {owners[3], owners[2], owners[1], owners[0]};
    EXPECT_EQ(gReceived, expected);
    // Five links less the one that was cleared.
    EXPECT_EQ(used.size(), 4u);
    ExpectMutual(used);

    // The walk goes on from the smaller of the new size and the next
    // position: a receiver clearing the users below it moves itself into
    // position 0 and hears the message again there.
    gReceived.clear();
    // Node 1 is gone by now, so nodes 0, 2 and 3 and the silent list remain. Receiver 3 is heard
    // first and unlinks 0 and 2, leaving two entries. On its second hearing it clears the same
    // nodes again, which changes nothing, as the final size of 2 shows.
    gOnReceive = [&](Object* receiver) {
        if (receiver == owners[3])
            for (int i : {0, 2})
                nodes[i]->Clear();
    };
    used.SendMessage(kOnDidModifyAnimatorController);
    EXPECT_EQ(gReceived, (std::vector<Object*>{owners[3], owners[3]}));
    EXPECT_EQ(used.size(), 2u);
    ExpectMutual(used);
}
