// The mesh asset: its fresh state, copy-on-write of the shared data, the
// messages to its users, bounds, internal IDs and the collision cache.
#include "Runtime/Meshes/Tests/MeshTestSupport.h"

namespace
{
struct ProbeDeleter
{
    void operator()(MeshUserProbe* probe) const { DeleteSingleObject(probe); }
};
std::unique_ptr<MeshUserProbe, ProbeDeleter> NewProbe()
{
    return std::unique_ptr<MeshUserProbe, ProbeDeleter>(
        static_cast<MeshUserProbe*>(Object::CreateByClassID(MeshUserProbe::kClassID, 0, kMemDefault)));
}

class RecordingIntermediateUser : public MeshIntermediateUser
{
public:
    // The list node points back at its user, which is how the mesh reaches the user when it walks
    // the list.
    RecordingIntermediateUser() : node(this) {}
    void OnMeshBoundsChanged() override { ++boundsChanges; }
    void OnMeshDeleted() override { ++deletions; }
    ListNode<MeshIntermediateUser> node;
    int boundsChanges = 0, deletions = 0;
};
}

TEST(Mesh, FreshMeshHasOneEmptySubMeshAndBothDirtyFlags)
{
    MeshPtr mesh = NewMesh();
    ASSERT_EQ(mesh->GetSubMeshCount(), 1u);
    EXPECT_EQ(mesh->GetSubMesh(0).topology, kPrimitiveTriangles);
    EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 0u);
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
    EXPECT_TRUE(mesh->GetIsReadable());
    EXPECT_EQ(mesh->GetMeshFlags(), Mesh::kVerticesDirty | Mesh::kIndicesDirty);
    // A count of 1 means the mesh alone holds its data, so an edit needs no copy yet.
    EXPECT_EQ(mesh->GetSharedData().GetRefCount(), 1);
}

TEST(Mesh, SecondHolderKeepsTheOldContentsAfterEveryKindOfChange)
{
    // Each edit must make the mesh leave data that somebody else holds. Writing and reference
    // remapping are in the list too: they also give the mesh its own copy, although they are not
    // edits of its contents.
    const std::vector<std::function<void(Mesh&)>> edits = {
        [](Mesh& m) { Vector3f p[3] = {{9, 9, 9}, {8, 8, 8}, {7, 7, 7}}; m.SetVertices(p, 3); },
        [](Mesh& m) { UInt32 t[3] = {2, 1, 0}; m.SetIndices(t, 3, 0, kPrimitiveTriangles, 0); },
        [](Mesh& m) { m.SetSubMeshCount(3); },
        [](Mesh& m) { m.RecalculateNormals(); },
        [](Mesh& m) { m.Clear(true); },
        [](Mesh& m) { ReadMesh(m, WriteMesh(m, false), false); },
        [](Mesh& m) { WriteMesh(m, false); },
        [](Mesh& m) { PPtrRemapTransfer remap(0, true); m.TransferRemapPPtrs(remap); },
    };
    for (size_t e = 0; e < edits.size(); ++e)
    {
        MeshPtr mesh = NewFilledMesh(3, {0, 1, 2});
        // This takes a second reference, which the loop gives back with Release at its end. The
        // copies made below are the yardstick for data the edit must not touch.
        SharedMeshData* held = mesh->AcquireSharedMeshData();
        const std::string before = DescribeMesh(*mesh);
        const std::vector<UInt8> heldIndices = held->m_IndexBuffer;
        const UInt32 heldVertices = held->m_VertexData.GetVertexCount();
        std::vector<UInt8> heldBytes(held->m_VertexData.GetDataPtr(), held->m_VertexData.GetDataPtr() + held->m_VertexData.GetDataSize());
        edits[e](*mesh);
        // The mesh now points at other data, and the old block is down to the test's reference:
        // the mesh gave up its own.
        EXPECT_NE(&mesh->GetSharedData(), held) << e;
        EXPECT_EQ(held->GetRefCount(), 1) << e;
        EXPECT_EQ(held->m_IndexBuffer, heldIndices) << e;
        EXPECT_EQ(held->m_VertexData.GetVertexCount(), heldVertices) << e;
        EXPECT_EQ(std::vector<UInt8>(held->m_VertexData.GetDataPtr(), held->m_VertexData.GetDataPtr() + held->m_VertexData.GetDataSize()),
                  heldBytes) << e;
        // SetSubMeshCount(3) would show here if it had resized the shared list in place.
        EXPECT_EQ(held->m_SubMeshes.size(), 1u) << e;
        held->Release();
    }
}

TEST(Mesh, UsersAreToldOfChangesBoundsAndDeletionOnce)
{
    MeshPtr mesh = NewMesh();
    auto first = NewProbe(), second = NewProbe();
    mesh->AddObjectUser(first->node);
    mesh->AddObjectUser(second->node);
    RecordingIntermediateUser drawRequest;
    mesh->AddIntermediateUser(drawRequest.node);

    Vector3f positions[3] = {{0, 0, 0}, {2, 0, 0}, {0, 4, 0}};
    // The count goes from 0 to 3, so the bounds change too and the users get both messages, the
    // mesh message first.
    mesh->SetVertices(positions, 3);
    EXPECT_EQ(first->received, (std::vector<std::string>{"OnDidModifyMesh", "OnDidModifyMeshBounds"}));
    EXPECT_EQ(drawRequest.boundsChanges, 1);
    // The box runs from (0, 0, 0) to (2, 4, 0). The extent is half its size, hence (1, 2, 0)
    // twice.
    EXPECT_EQ(mesh->GetBounds().m_Center, Vector3f(1, 2, 0));
    EXPECT_EQ(mesh->GetBounds().m_Extent, Vector3f(1, 2, 0));

    first->received.clear();
    second->received.clear();
    // Deleting the mesh sends the one message and also takes the users' nodes out of its lists, so
    // the users can outlive it without pointing into freed memory.
    mesh.reset();
    EXPECT_EQ(first->received, (std::vector<std::string>{"OnDidModifyMeshDelete"}));
    EXPECT_EQ(second->received, (std::vector<std::string>{"OnDidModifyMeshDelete"}));
    EXPECT_EQ(drawRequest.deletions, 1);
    EXPECT_FALSE(first->node.IsInList());
    EXPECT_FALSE(second->node.IsInList());
    EXPECT_FALSE(drawRequest.node.IsInList());
}

TEST(Mesh, UserMayLeaveWhileBeingTold)
{
    MeshPtr mesh = NewMesh();
    auto first = NewProbe(), second = NewProbe();
    mesh->AddObjectUser(first->node);
    mesh->AddObjectUser(second->node);
    // The first user leaves the list before the message goes out; the walk must then still reach
    // the second.
    first->node.RemoveFromList();
    mesh->NotifyObjectUsers(kOnDidModifyMesh);
    EXPECT_TRUE(first->received.empty());
    EXPECT_EQ(second->received.size(), 1u);
}

TEST(Mesh, BoundsIgnoreBlendShapesWithoutVerticesAndEmptySubMeshes)
{
    MeshPtr mesh = NewMesh();
    BlendShapeVertex delta;
    delta.vertex = Vector3f(5, 5, 5);
    // A blend-shape vertex with no mesh vertex to move: the bounds must stay empty and not read
    // past the vertex data.
    mesh->GetBlendShapeData().vertices.push_back(delta);
    mesh->NotifyBoundsChanged();
    EXPECT_EQ(mesh->GetBounds().m_Extent, Vector3f::zero);

    MeshPtr filled = NewFilledMesh(4, {0, 1, 2});
    filled->SetSubMeshCount(2);
    filled->GetBlendShapeData().vertices.push_back(delta); // vertex 0 moved to (5, 5, 5)
    filled->NotifyBoundsChanged();
    EXPECT_EQ(filled->GetBounds().GetMax(), Vector3f(5, 5, 5));
    // An empty sub-mesh gets a zero box, not the inverted box that a minimum and maximum over
    // nothing would leave.
    EXPECT_EQ(filled->GetSubMesh(1).localAABB.m_Extent, Vector3f::zero);
    EXPECT_EQ(filled->GetSubMesh(0).localAABB.GetMax(), Vector3f(2, 1, 0)); // blend shapes stay out
}

TEST(Mesh, InternalIDIsTakenOnceAndReturned)
{
    MeshPtr mesh = NewMesh();
    EXPECT_EQ(mesh->GetInternalMeshID(), 0u);
    // The first awakening takes an ID; the second must keep it, or the first would be lost.
    mesh->AwakeAfterLoad(kDidLoadFromFile);
    const UInt32 id = mesh->GetInternalMeshID();
    EXPECT_NE(id, 0u);
    mesh->AwakeAfterLoad(kDidLoadFromFile);
    EXPECT_EQ(mesh->GetInternalMeshID(), id);
    mesh.reset();
    MeshPtr next = NewMesh();
    next->AwakeAfterLoad(kDidLoadFromCode);
    EXPECT_EQ(next->GetInternalMeshID(), id); // the freed index is handed out first
}

TEST(Mesh, CollisionCacheCooksOnUseAndMarksDirtyOnlyWhenCooked)
{
    // Declared before the mesh, so it is destroyed after it: the mesh needs the module when it
    // releases its cooked meshes.
    ScopedPhysics scope;
    MeshPtr mesh = NewFilledMesh(3, {0, 1, 2});
    Vector3f moved[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    mesh->SetVertices(moved, 3);
    // Nothing has been cooked yet, so the change of vertices leaves nothing out of date.
    EXPECT_EQ(mesh->GetCollisionCache().dirty, 0);
    void* triangles = mesh->GetTriangleCollisionMesh();
    EXPECT_NE(triangles, nullptr);
    // The second request returns the cached handle. The journal confirms it with a single "cook
    // triangle".
    EXPECT_EQ(mesh->GetTriangleCollisionMesh(), triangles);
    mesh->SetVertices(moved, 3);
    EXPECT_EQ(mesh->GetCollisionCache().dirty, 1);
    // No line here asks for a convex mesh; the "cook convex" entry in the journal comes from these
    // two calls.
    mesh->SetMeshUsageFlags(2);
    mesh->AwakeAfterLoadThreaded();
    mesh.reset();
    EXPECT_EQ(scope.physics.journal,
              (std::vector<std::string>{"cook triangle", "cook convex", "release triangle", "release convex"}));
}

TEST(Mesh, FilterInstanceIsACopyMadeOnce)
{
    auto filter = NewProbe();
    filter->SetName("Filter");
    MeshPtr shared = NewFilledMesh(3, {0, 1, 2});
    MeshPtr instance(GetInstantiatedMesh(shared.get(), *filter));
    ASSERT_NE(instance.get(), shared.get());
    EXPECT_STREQ(instance->GetName(), "Test Instance");
    EXPECT_EQ(instance->GetInstanceOwnerID(), filter->GetInstanceID());
    EXPECT_EQ(instance->GetSharedData().m_IndexBuffer, shared->GetSharedData().m_IndexBuffer);
    EXPECT_NE(instance->GetInternalMeshID(), 0u);
    // Passing the instance back returns the same pointer. It is compared raw, because a second
    // MeshPtr would delete the mesh twice.
    EXPECT_EQ(GetInstantiatedMesh(instance.get(), *filter), instance.get());

    // With no shared mesh there is nothing to copy: a new mesh is made and named after the filter.
    MeshPtr made(GetInstantiatedMesh(nullptr, *filter));
    EXPECT_STREQ(made->GetName(), "Filter");
    EXPECT_EQ(made->GetInstanceOwnerID(), filter->GetInstanceID());
}

// A shared mesh without vertices (one a script made and has not filled yet)
// may be shared by other filters: the filter gets its own copy, and the
// shared mesh keeps its name and owner.
TEST(Mesh, FilterInstanceOfAnEmptySharedMeshIsACopyToo)
{
    auto filter = NewProbe();
    filter->SetName("Filter");
    MeshPtr shared = NewMesh("Empty");
    MeshPtr instance(GetInstantiatedMesh(shared.get(), *filter));
    ASSERT_NE(instance.get(), shared.get());
    EXPECT_STREQ(instance->GetName(), "Empty Instance");
    EXPECT_EQ(instance->GetInstanceOwnerID(), filter->GetInstanceID());
    EXPECT_EQ(instance->GetVertexCount(), 0u);
    EXPECT_STREQ(shared->GetName(), "Empty");
    // If the filter had taken over the empty mesh, its owner would now be the filter.
    EXPECT_NE(shared->GetInstanceOwnerID(), filter->GetInstanceID());
}

TEST(Mesh, TransformedCopyMovesPositionsAndTurnsNormals)
{
    MeshPtr source = NewFilledMesh(3, {0, 1, 2});
    Matrix4x4f matrix;
    matrix.Get(0, 0) = 2.0f; // stretch x, then move by (0, 0, 5)
    matrix.Get(2, 3) = 5.0f;
    MeshPtr copy = NewMesh();
    copy->CopyTransformed(*source, matrix);
    std::vector<Vector3f> positions(3), normals(3);
    copy->GetVertices(positions.data());
    copy->GetNormals(normals.data());
    // The source vertex is (1, 0.5, -0.25): x doubles to 2, and z becomes -0.25 + 5 = 4.75.
    EXPECT_EQ(positions[1], Vector3f(2.0f, 0.5f, 4.75f));
    // A normal is a direction, so the move by 5 must not reach it.
    EXPECT_EQ(normals[1], Vector3f(0, 0, 1));
    EXPECT_EQ(copy->GetSharedData().m_IndexBuffer, source->GetSharedData().m_IndexBuffer);
    // The copy takes the source's bounds as they are, without applying the matrix: the centre
    // stays (1, 0.5, -0.25).
    EXPECT_EQ(copy->GetBounds().m_Center, source->GetBounds().m_Center);
}
