/*
 * Walks a small graph of nodes held in a map and checks which ids CollectStrongReferences gathers
 * from a starting id, using a callback that turns an id into a transfer target.
 */
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Serialize/Transfer/IDCollectorFunctor.h"

#include <gtest/gtest.h>
#include <map>

namespace
{
// A node with one owning reference and one plain reference.
struct Node
{
    TestRef owned;
    TestRef plain;
    static const char* GetTypeString() { return "Node"; }
    template<class T> void Transfer(T& t)
    {
        t.Transfer(owned, "owned", kStrongPPtrMask);
        t.Transfer(plain, "plain");
    }
};
}

TEST(IDCollector, FollowsOwningReferencesOnceThroughCycles)
{
    std::map<SInt32, Node> objects;
    objects[2].owned.instanceID = 4; // 2 and 4 own each other
    objects[4].owned.instanceID = 2;
    objects[4].plain.instanceID = 6; // not followed
    objects[6].owned.instanceID = 8;
    auto resolve = [&](SInt32 id) -> std::unique_ptr<TransferTarget> {
        // find is used because operator[] would insert an empty node for 99 and make it resolve.
        auto found = objects.find(id);
        if (found == objects.end())
            return nullptr;
        return std::make_unique<TransferTargetFor<Node>>(found->second, 1, "Node");
    };
    std::set<SInt32> ids;
    CollectStrongReferences(2, ids, resolve);
    // 8 stays out as well, since only node 6 owns it.
    EXPECT_EQ(ids, (std::set<SInt32>{2, 4}));

    std::set<SInt32> missing;
    CollectStrongReferences(99, missing, resolve);
    EXPECT_TRUE(missing.empty());
}
