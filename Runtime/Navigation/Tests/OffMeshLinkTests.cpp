// OffMeshLink: the connection it owns (refused areas, flags, cost), its
// re-creation when an end moves past the radius, and the old area field.
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/Navigation/Runtime/NavMeshQuery.h"
#include "Runtime/Navigation/Tests/NavigationTestSupport.h"
#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"

namespace
{
// Fixture for these tests: a loaded flat mesh and two transforms that serve as link ends. Each
// test makes its links through NewLink and reads what the mesh stored through Entry, so component
// state and mesh state can be compared.
class OffMeshLinkTest : public NavComponentTest
{
protected:
    void SetUp() override
    {
        NavComponentTest::SetUp();
        // The number 1 matters later: the test that drops the data passes it to UnloadData. A
        // failure here also keeps the test body from running.
        ASSERT_EQ(LoadFlatMesh(2, 1), 1);
        // The ends lie 5 units apart along x. The movement test measures its distances from the
        // second end's x of 6.
        start = &TransformOf(NewObject(Vector3f(1.0f, 0.0f, 2.0f)));
        end = &TransformOf(NewObject(Vector3f(6.0f, 0.0f, 2.0f)));
    }
    // A link between the two ends, connected as the component does on awake.
    OffMeshLink& NewLink(uint32_t area = 0, bool activated = true, float cost = -1.0f)
    {
        // The fields are set before UpdateConnection, which builds the connection from them.
        OffMeshLink& link = Get<OffMeshLink>(NewObject(Vector3f::zero, "OffMeshLink"));
        link.m_Start = start;
        link.m_End = end;
        link.m_AreaIndex = area;
        link.m_Activated = activated;
        link.m_CostOverride = cost;
        link.UpdateConnection();
        return link;
    }
    // Looks up the mesh's own record of the connection. Callers dereference the result, so the
    // link must be connected.
    const dtOffMeshLinkEntry* Entry(const OffMeshLink& link)
    {
        return manager().GetNavMesh()->offMeshLinkByRef(link.GetConnection());
    }
    Transform* start = nullptr;
    Transform* end = nullptr;
};

TEST_F(OffMeshLinkTest, AreasWithoutACostOrNotWalkableMakeNoConnection)
{
    struct Case
    {
        uint32_t area;
        bool connected;
    };
    // Areas 31 and 32 sit on either side of the upper limit; area 1 is refused although it lies
    // inside the range.
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{3, true}, Case{31, true}, Case{32, false}, Case{40, false}})
        EXPECT_EQ(NewLink(c.area).GetConnection() != 0, c.connected) << c.area;
}

TEST_F(OffMeshLinkTest, ADeactivatedLinkExistsWithFlagsZero)
{
    const OffMeshLink& off = NewLink(2, false);
    const OffMeshLink& on = NewLink(2, true);
    ASSERT_NE(off.GetConnection(), 0u);
    // A deactivated link still owns a connection; it differs only in its flags. Active, area 2
    // gives 1 << 2 = 4.
    EXPECT_EQ(Entry(off)->flags, 0u);
    EXPECT_EQ(Entry(on)->flags, 1u << 2);
}

TEST_F(OffMeshLinkTest, ACostOverrideReplacesTheAreaCostAndANegativeOneKeepsIt)
{
    const OffMeshLink& areaCost = NewLink(0, true, -1.0f);
    const OffMeshLink& own = NewLink(0, true, 5.0f);
    EXPECT_EQ(Entry(areaCost)->costOverride, -1.0f);
    EXPECT_EQ(Entry(own)->costOverride, 5.0f);
    dtQueryFilter filter;
    // The filter prices area 0 at 2. The link with override -1 therefore costs 2, while the link
    // with override 5 ignores the filter's price.
    filter.areaCost[0] = 2.0f;
    const dtNavMeshQuery& query = *manager().GetNavMeshQuery();
    EXPECT_EQ(query.areaCostOf(filter, areaCost.GetConnection()), 2.0f);
    EXPECT_EQ(query.areaCostOf(filter, own.GetConnection()), 5.0f);
}

TEST_F(OffMeshLinkTest, MovingAnEndPastTheRadiusRecreatesTheLink)
{
    OffMeshLink& link = NewLink();
    link.m_AutoUpdatePositions = true;
    const dtPolygonRef first = link.GetConnection();
    ASSERT_NE(first, 0u);
    EXPECT_EQ(link.GetRadius(), 0.5f);
    // The end is 0.4 from where the link was made, inside the radius of 0.5, so the reference must
    // survive the frame.
    end->SetPosition(Vector3f(6.4f, 0.0f, 2.0f));
    Frame(0.02);
    EXPECT_EQ(link.GetConnection(), first);
    // This step is only 0.2 long, but the end is now 0.6 from its position at creation. The
    // distance is thus taken from the connected end, not from the previous frame.
    end->SetPosition(Vector3f(6.6f, 0.0f, 2.0f));
    Frame(0.02);
    EXPECT_NE(link.GetConnection(), first);
    EXPECT_NE(link.GetConnection(), 0u);
    EXPECT_FLOAT_EQ(Entry(link)->ends[1].pos[0], 6.6f);
}

TEST_F(OffMeshLinkTest, WithoutAStartThereIsNoConnectionAndNoRetry)
{
    OffMeshLink& link = NewLink();
    link.m_Start = PPtr<Transform>();
    link.m_AutoUpdatePositions = true;
    link.UpdateConnection();
    EXPECT_EQ(link.GetConnection(), 0u);
    // With no start there is nothing to compare, so automatic updating must not ask for a new
    // connection each frame.
    EXPECT_FALSE(link.EndpointsMoved());
}

TEST_F(OffMeshLinkTest, EnablingReconnectsAtTheNextUpdateAndDroppingTheDataDisconnects)
{
    OffMeshLink& link = NewLink();
    link.SetEnabled(false);
    EXPECT_EQ(link.GetConnection(), 0u);
    EXPECT_TRUE(manager().GetOffMeshLinks().empty());
    link.SetEnabled(true);
    // Enabling only marks the link; the connection appears when the frame runs.
    EXPECT_TRUE(link.NeedsUpdate());
    Frame(0.02);
    EXPECT_NE(link.GetConnection(), 0u);
    manager().UnloadData(1);
    EXPECT_EQ(link.GetConnection(), 0u);
    // Losing the mesh data ends the connection, but the link stays registered with the manager,
    // unlike after disabling.
    EXPECT_EQ(manager().GetOffMeshLinks().size(), 1u);
}

// Writes the old layout: version 2 with the area stored under its former field name.
struct VersionTwoLink
{
    UInt32 m_NavMeshLayer = 3;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_NavMeshLayer, "m_NavMeshLayer");
    }
};

TEST_F(OffMeshLinkTest, VersionTwoDataNamesTheAreaNavMeshLayer)
{
    OffMeshLink& link = Get<OffMeshLink>(NewObject(Vector3f::zero, "OffMeshLink"));
    VersionTwoLink stored;
    SafeReadStored(stored, "OffMeshLink", link);
    EXPECT_EQ(link.m_AreaIndex, 3u);
}
}  // namespace
