/*
 * Puts a terrain's heightfield into the physics scene as one shape and adds static copies of the
 * tree prefabs' colliders. Create first clears the old state, then makes the heightfield shape,
 * links this collider into the heightmap's list and finally builds the trees, which copy their
 * settings from that shape. Trees are grouped by a grid into shared static actors held in
 * m_TreeActors. Cleanup takes all of this down again, also when the terrain data announces its
 * destruction. Moves of the Transform reach the actors as a position only, never a rotation.
 */
#include "Runtime/Physics/TerrainCollider.h"

#include <algorithm>
#include <cmath>

#include "Kits/Physics3D/CollisionMesh.h"
#include "Kits/Physics3D/Physics.h"
#include "Kits/Physics3D/RigidActor.h"
#include "Kits/Physics3D/Scene.h"
#include "Kits/Physics3D/Shape.h"
#include "Runtime/Foundation/Math/Rotations.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/CollisionMeshData.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/ShapeFilterData.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Player/GameObjects/GameObjectLookups.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Terrain/TerrainData.h"

namespace terraincollider
{
constexpr UInt32 kSettingMetaFlag = 0x800;
// Starting flags only; CreateTreeColliders replaces them with those of the terrain's shape.
constexpr uint8_t kTreeShapeFlags = physics3d::kShapeSimulation | physics3d::kShapeSceneQuery | physics3d::kShapeVisualization;
// Heights are stored as signed 16-bit samples scaled to the heightmap's y extent.
constexpr float kHeightSampleRange = 32766.0f;

// One prefab collider a tree kind copies.
struct TreeTemplate
{
    // Borrowed from the prefab; the templates live only while CreateTreeColliders runs.
    PrimitiveCollider* collider;
    Matrix4x4f shapeTransform;  // relative to the prefab's root Transform
    uint32_t layer;  // the game object's layer, 0..31
};

// TemplatesOf casts to PrimitiveCollider on the strength of this test, so a class added here must
// derive from it.
bool IsTreeColliderClass(int classID)
{
    return classID == BoxCollider::kClassID || classID == SphereCollider::kClassID || classID == CapsuleCollider::kClassID;
}

std::vector<TreeTemplate> TemplatesOf(const TreePrototype& prototype)
{
    std::vector<TreeTemplate> templates;
    Kyvex::GameObject* prefab = prototype.prefab;
    if (!prefab)
        return templates;
    std::vector<Kyvex::Component*> colliders;
    GetComponentsInChildrenIncludingInactive(*prefab, Collider::kClassID, colliders);
    const Transform& root = *static_cast<Transform*>(prefab->QueryTransform());
    for (Kyvex::Component* component : colliders)
    {
        auto& collider = static_cast<Collider&>(*component);
        // The lookup also returns inactive objects, so disabled and inactive colliders are dropped
        // here, before the warning about unsupported kinds.
        if (!collider.GetEnabled() || !collider.GetGameObject()->IsActiveUncached())
            continue;
        if (!IsTreeColliderClass(collider.GetClassID()))
        {
            ObjectLog(kObjectLogScriptWarning,
                      ObjectFormat("TerrainCollider: %s is not supported on terrain at the moment.", collider.GetClassName()),
                      prefab->GetInstanceID());
            continue;
        }
        TreeTemplate entry{static_cast<PrimitiveCollider*>(&collider), Matrix4x4f(), collider.GetGameObject()->GetLayer()};
        // A collider whose pose relative to the prefab root cannot be worked out is left out
        // without a message.
        if (collider.CalculateLocalPose(root, entry.shapeTransform))
            templates.push_back(entry);
    }
    return templates;
}

physics3d::Pose PoseAt(const Vector3f& position)
{
    return ToKit(position, Quaternionf::identity());
}
} // namespace terraincollider

TerrainCollider::TerrainCollider(MemLabelIdentifier label, int mode) : Collider(label, mode), m_HeightmapNode(this) {}

void TerrainCollider::RegisterClass()
{
    RegisterClassAfterBase<TerrainCollider, Collider>("TerrainCollider", false);
}

void TerrainCollider::InitializeClass()
{
    RegisterMessageCallback(
        kClassID, kOnTerrainChanged,
        [](Object* receiver, int, MessageData& data) { static_cast<TerrainCollider*>(receiver)->OnTerrainChanged(int(data.data.intValue)); },
        kOnTerrainChanged.parameterType);
}

template<class TransferFunction>
void TerrainCollider::Transfer(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_TerrainData, "m_TerrainData", terraincollider::kSettingMetaFlag);
    transfer.Transfer(m_EnableTreeColliders, "m_EnableTreeColliders", terraincollider::kSettingMetaFlag);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(TerrainCollider)

void TerrainCollider::CleanupBeforeDestroy()
{
    // The node is part of this object, so it must leave the heightmap's list before the object
    // goes.
    m_HeightmapNode.RemoveFromList();
    Collider::CleanupBeforeDestroy();
}

void TerrainCollider::SetIsTrigger(bool trigger)
{
    // The base setter is not called, so the request changes nothing; passing false is ignored
    // silently.
    if (trigger)
        ObjectLog(kObjectLogScriptWarning, "TerrainColliders can no longer act as triggers since Kyvex 5.0");
}

TerrainData* TerrainCollider::GetTerrainData() const
{
    return m_TerrainData;
}

void TerrainCollider::SetTerrainData(int terrainDataInstanceID)
{
    // Setting the same data again keeps the present shapes. If a new id leads to no data, Create
    // stops after its cleanup and the terrain has no shape.
    if (terrainDataInstanceID == m_TerrainData.GetInstanceID())
        return;
    m_TerrainData = PPtr<TerrainData>::FromInstanceID(terrainDataInstanceID);
    Create(nullptr);
}

void TerrainCollider::OnTerrainChanged(int flags)
{
    // The shape uses a heightfield obtained through this data, so it is dropped before the data
    // goes. Other change flags are ignored here.
    if (flags == kTerrainChangedWillBeDestroyed)
        Cleanup();
}

void TerrainCollider::Create(const Rigidbody*)
{
    // Cleaning up before the checks means that an early return leaves no old heightfield or trees
    // behind. The body argument is unused: the shape is finalized with a null body.
    Cleanup();
    TerrainData* data = GetTerrainData();
    Kyvex::GameObject* gameObject = GetGameObject();
    if (!data || !gameObject || !gameObject->IsActive() || !GetEnabled())
        return;
    Heightmap& heightmap = data->GetHeightmap();
    ITerrainManager* terrains = GetITerrainManager();
    void* field = terrains ? terrains->GetPhysicsHeightfield(heightmap) : nullptr;
    if (!field)
        return;
    const Vector3f& scale = heightmap.GetScale();
    // The height factor is the size of one sample step: a y scale of 600 gives 600 / 32766, about
    // 0.018 per step.
    FinalizeCreate(physics3d::Geometry::Heights(KitMeshFromHandle<physics3d::HeightField>(field),
                                                scale.y / terraincollider::kHeightSampleRange, scale.x, scale.z),
                   nullptr);
    if (m_Shape && !heightmap.IsFirstCollider(m_HeightmapNode))
        heightmap.LinkCollider(m_HeightmapNode);
    // The trees read flags, offsets, user data and filter words from m_Shape, so it has to exist
    // first.
    if (m_Shape && m_EnableTreeColliders)
        CreateTreeColliders();
}

// Picks the grid side so that a cell holds about 64 trees on average, 0.015625 being 1/64. 100
// trees have root 1.25 and give side 2; 64 trees have root 1, and the sum rounds up to 2. No trees
// give 0, one tree gives 1.
int TerrainCollider::TreeGridSide(size_t treeCount)
{
    // In single precision, as the grid has always been laid out: an exact
    // root d gives d + 1 cells a side.
    const float root = std::sqrt(float(treeCount) * 0.015625f);
    const float side = root + 0.99999994f;
    return int(side);
}

int TerrainCollider::TreeGridCell(int side, float x, float z)
{
    // Positions are fractions of the terrain: side 2 with x 0.75 and z 0.5 gives 1 + 2 * 1 = 3. At
    // x = z = 1 the sum is 6, and the clamp brings it back to the last cell, 3. The side must be
    // at least 1.
    const int cell = int(float(side) * x) + side * int(float(side) * z);
    return std::clamp(cell, 0, side * side - 1);
}

void TerrainCollider::CreateTreeColliders()
{
    TerrainData& data = *GetTerrainData();
    const Heightmap& heightmap = data.GetHeightmap();
    const TreeDatabase& trees = data.GetTreeDatabase();
    std::vector<std::vector<terraincollider::TreeTemplate>> templates;
    bool any = false;
    for (const TreePrototype& prototype : trees.prototypes)
    {
        // Kinds without usable colliders still add an empty list, because tree.index picks the
        // list by prototype position.
        templates.push_back(terraincollider::TemplatesOf(prototype));
        any = any || !templates.back().empty();
    }
    if (!any)
        return;
    ITerrainManager* terrains = GetITerrainManager();
    const Vector3f size = terrains ? terrains->GetHeightmapSize(heightmap) : heightmap.GetSize();
    const int side = TreeGridSide(trees.instances.size());
    m_TreeActors.assign(size_t(side) * size_t(side), nullptr);
    // The grid's actors all stand at the terrain's position, and each tree's place lives in its
    // shape's local pose. Moving the terrain therefore needs no change to the shapes.
    const physics3d::Pose pose = terraincollider::PoseAt(GetTransform().GetPosition());
    physics3d::Material* material = GetPhysicMaterialKitMaterial(GetMaterial());
    if (!material)
        material = GetDefaultKitMaterial();
    for (const TreeInstance& tree : trees.instances)
    {
        if (tree.index < 0 || size_t(tree.index) >= templates.size())
            continue;
        // A reference to the grid slot, so a new actor is recorded at once and
        // DestroyTreeColliders can release it if a later step fails.
        physics3d::RigidStatic*& actor = m_TreeActors[size_t(TreeGridCell(side, tree.position.x, tree.position.z))];
        if (!actor)
        {
            actor = GetPhysicsSDK()->createRigidStatic(pose);
            if (!actor)
            {
                ObjectLogError("Could not create tree colliders. Maybe there are more trees than PhysX can handle?",
                               GetInstanceID());
                // A failure removes the trees built so far but keeps the heightfield shape.
                return DestroyTreeColliders();
            }
            GetPhysicsScene()->addActor(*actor);
        }
        const Vector3f stretch(tree.widthScale, tree.heightScale, tree.widthScale);
        for (const terraincollider::TreeTemplate& entry : templates[size_t(tree.index)])
        {
            physics3d::Shape* shape =
                material ? GetPhysicsSDK()->createShape(entry.collider->ComputeGeometry(stretch), *material,
                                                        terraincollider::kTreeShapeFlags)
                         : nullptr;
            if (!shape)
            {
                ObjectLogError("Could not create tree colliders. Maybe there are more Trees than PhysX can handle?");
                return DestroyTreeColliders();
            }
            // The tree's own rotation is not applied; its scale stretches the offset.
            const Vector3f offset = Scale(entry.shapeTransform.GetPosition(), stretch);
            // With size (1000, 600, 1000), a tree at (0.5, 0.1, 0.25) stands at (500, 60, 250). A
            // prefab offset of (0, 2, 0) at height scale 1.5 adds 3, giving (500, 63, 250).
            shape->setLocalPose(ToKit(Scale(size, tree.position) + offset, MatrixToQuaternion(entry.shapeTransform)));
            shape->setFlags(m_Shape->getFlags());
            shape->setContactOffset(m_Shape->getContactOffset());
            shape->setRestOffset(m_Shape->getRestOffset());
            // User data and the filter words holding the collider's address are the terrain's, so
            // a hit on a tree leads back to this collider and not to the prefab's.
            shape->userData = m_Shape->userData;
            physics3d::FilterData simulation = m_Shape->getSimulationFilterData();
            physics3d::FilterData query = m_Shape->getQueryFilterData();
            // Only the layer comes from the prefab; the pair flags above it stay. A word of
            // 0x21C08 with layer 3 becomes 0x21C03.
            simulation.word0 = (simulation.word0 & ~ShapeFilterData::kLayerMask) | entry.layer;
            query.word0 = (query.word0 & ~ShapeFilterData::kLayerMask) | entry.layer;
            shape->setSimulationFilterData(simulation);
            shape->setQueryFilterData(query);
            actor->attachShape(*shape);
        }
    }
}

void TerrainCollider::DestroyTreeColliders()
{
    // Cells that got no tree hold null.
    for (physics3d::RigidStatic* actor : m_TreeActors)
        if (actor)
            actor->release();
    // The swap frees the storage and drops the released pointers, so a second call finds nothing
    // to release.
    std::vector<physics3d::RigidStatic*>().swap(m_TreeActors);
}

void TerrainCollider::Cleanup()
{
    Collider::Cleanup();
    DestroyTreeColliders();
    m_HeightmapNode.RemoveFromList();
}

void TerrainCollider::TransformChanged(unsigned changeMask)
{
    Collider::TransformChanged(changeMask);
    // Trees are built only beside a shape, so without one there is nothing to move.
    if (m_Shape)
        UpdateStaticActorPose();
}

// Needs m_Shape. The tree actors belong to this collider alone and take the new position even when
// the heightfield's actor is left to its body.
void TerrainCollider::UpdateStaticActorPose()
{
    const physics3d::Pose pose = terraincollider::PoseAt(GetTransform().GetPosition());
    // A terrain on a body moves with the body instead.
    if (!m_Shape->getActor()->userData)
        m_Shape->getActor()->setGlobalPose(pose, true);
    for (physics3d::RigidStatic* actor : m_TreeActors)
        if (actor)
            actor->setGlobalPose(pose, true);
}
