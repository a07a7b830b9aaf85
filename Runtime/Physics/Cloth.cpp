/*
 * Runs a skinned mesh as simulated cloth by trading vertices with the SkinnedMeshRenderer on the
 * same game object. InitializeCloth welds the mesh into particles, builds the kit fabric and cloth
 * and puts them in the cloth scene. From then on ApplySkinnedVertices turns skinned vertices into
 * constraints and remembers their storage, and WriteSimulatedVertices puts the simulated result
 * back into that storage, so it must run while the storage is still valid. LateUpdate feeds
 * accelerations and moves the blend from skinned to simulated. m_VertexToParticle ties the mesh
 * vertices to the particles in both directions, and the m_KitCloth pointer decides whether a call
 * reaches the kit or only changes stored state.
 */
#include "Runtime/Physics/Cloth.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

#include "Kits/Physics3D/ClothScene.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/CollisionMeshData.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"

namespace clothcomponent
{
// Equals the default of both constraint coefficients. Tests against it use a strict less-than, so
// a coefficient left at its default adds no constraint.
constexpr float kUnconstrained = FLT_MAX;

// Copies bytes instead of casting the pointer, so the vertex layout and its alignment do not
// matter. Index 2 with a stride of 32 reads the 12 bytes from offset 64.
Vector3f ReadVector(const unsigned char* base, size_t index, size_t stride)
{
    Vector3f v;
    std::memcpy(&v, base + index * stride, sizeof v);
    return v;
}

void WriteVector(unsigned char* base, size_t index, size_t stride, const Vector3f& v)
{
    std::memcpy(base + index * stride, &v, sizeof v);
}

void LogRange(const std::vector<std::string>& messages)
{
    for (const std::string& message : messages)
        ObjectLogError(message);
}

// One setter's clamp: the value alone in otherwise default (in-range) settings.
template<class Field>
void StoreClamped(ClothSettings& settings, Field ClothSettings::*field, Field value)
{
    // Starting from defaults instead of the stored settings means that another stored field that
    // is out of range neither adds its message here nor gets changed by this setter.
    ClothSettings copy;
    copy.*field = value;
    LogRange(ClampClothSettings(copy));
    settings.*field = copy.*field;
}
} // namespace clothcomponent

namespace Kyvex
{
using clothcomponent::kUnconstrained;

Cloth::Cloth(MemLabelIdentifier label, int mode) : Behaviour(label, mode) {}

// The renderer link was undone in CleanupBeforeDestroy: by now the game
// object's other components may be freed already.
Cloth::~Cloth()
{
    ReleaseKitCloth();
}

void Cloth::CleanupBeforeDestroy()
{
    UnlinkRenderer();
    Behaviour::CleanupBeforeDestroy();
}

void Cloth::RegisterClass()
{
    RegisterClassAfterBase<Cloth, Behaviour>("Cloth", false);
}

template<class TransferFunction>
void Cloth::Transfer(TransferFunction& transfer)
{
    // Base data first, then the fields in a fixed order. An Align follows each run of bools so
    // that the next wider field starts on a boundary; moving a field or dropping an Align shifts
    // everything after it in data that is read by position.
    Behaviour::Transfer(transfer);
    ClothSettings& s = m_Settings;
    transfer.Transfer(s.stretchingStiffness, "m_StretchingStiffness");
    transfer.Transfer(s.bendingStiffness, "m_BendingStiffness");
    transfer.Transfer(s.useTethers, "m_UseTethers");
    transfer.Transfer(s.useGravity, "m_UseGravity");
    transfer.Align();
    transfer.Transfer(s.damping, "m_Damping");
    transfer.Transfer(s.externalAcceleration, "m_ExternalAcceleration", kVectorNodeFlag);
    transfer.Transfer(s.randomAcceleration, "m_RandomAcceleration", kVectorNodeFlag);
    transfer.Transfer(s.worldVelocityScale, "m_WorldVelocityScale");
    transfer.Transfer(s.worldAccelerationScale, "m_WorldAccelerationScale");
    transfer.Transfer(s.friction, "m_Friction");
    transfer.Transfer(s.collisionMassScale, "m_CollisionMassScale");
    transfer.Transfer(s.useContinuousCollision, "m_UseContinuousCollision");
    transfer.Transfer(s.useVirtualParticles, "m_UseVirtualParticles");
    transfer.Align();
    transfer.Transfer(s.solverFrequency, "m_SolverFrequency");
    transfer.Transfer(s.sleepThreshold, "m_SleepThreshold");
    transfer.Transfer(m_Coefficients, "m_Coefficients", kHideInEditorMask);
    transfer.Align();
    transfer.Transfer(m_CapsuleColliders, "m_CapsuleColliders");
    transfer.Transfer(m_SphereColliders, "m_SphereColliders");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(Cloth)

void Cloth::ResetToDefaults()
{
    m_Settings = ClothSettings();
}

// Looked up on each call and not cached, so a renderer added or removed later is noticed. Null
// without a game object or without the component, and callers must check for it.
SkinnedMeshRenderer* Cloth::FindRenderer() const
{
    GameObject* gameObject = GetGameObject();
    return gameObject ? static_cast<SkinnedMeshRenderer*>(gameObject->QueryComponentOfClass(SkinnedMeshRenderer::kClassID))
                      : nullptr;
}

Transform* Cloth::RootTransform() const
{
    SkinnedMeshRenderer* renderer = FindRenderer();
    return renderer ? renderer->GetActualRootBone() : nullptr;
}

// Settings go first, so the stored values are clamped whichever branch follows. An inactive object
// drops its cloth, an existing cloth is kept and only asked to wake, and otherwise one is built,
// which applies the settings again to the new kit cloth.
void Cloth::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    ApplySettings();
    GameObject* gameObject = GetGameObject();
    if (!gameObject || !gameObject->IsActive())
        ReleaseCloth();
    else if (m_KitCloth)
        m_WakeRequest = true;
    else
        InitializeCloth();
    // The count starts over on each awake, so a disabled component ends at exactly 1 however often
    // it was awakened.
    m_DisableCount = 0;
    if (!GetEnabled())
    {
        // Paused, and its renderer skins on its own: building linked the
        // renderer, which would otherwise draw the skinned pose inside the
        // bounds of a cloth that no longer follows it.
        ChangeDisableCount(true);
        UnlinkRenderer();
    }
}

void Cloth::Deactivate(int mode)
{
    Behaviour::Deactivate(mode);
    ReleaseCloth();
}

void Cloth::AddToManager()
{
    GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, -1);
}

void Cloth::RemoveFromManager()
{
    BaseBehaviourManager::RemoveBehaviour(m_LateUpdateNode);
}

// Pointers and stride go together: WriteSimulatedVertices and HasOutputs test only the position
// pointer, and a null there stops the write-back.
void Cloth::ClearOutputs()
{
    m_OutputPositions = m_OutputNormals = nullptr;
    m_OutputStride = 0;
}

void Cloth::UnlinkRenderer()
{
    SkinnedMeshRenderer* renderer = FindRenderer();
    // The link is cut only if it points at this cloth; a renderer already linked to another cloth
    // keeps that link. The outputs are cleared in either case.
    if (renderer && renderer->GetCloth() == this)
        renderer->SetCloth(nullptr);
    ClearOutputs();
}

void Cloth::SetEnabled(bool enabled)
{
    // A repeated call must not get past here, because each pass moves the disable count by one and
    // enabling has to undo exactly one disabling.
    if (enabled == GetEnabled())
        return;
    Behaviour::SetEnabled(enabled);
    ChangeDisableCount(!enabled);
    SkinnedMeshRenderer* renderer = FindRenderer();
    if (enabled)
    {
        // Re-enabling starts from the skinned pose: the weight goes back to 0, and the pending
        // reset makes the next ApplySkinnedVertices put the particles on the skinned vertices. The
        // drawn mesh then moves over to the simulation without a jump.
        m_BlendWeight = 0.0f;
        m_BlendTime = 0.1f;
        m_ResetPending = true;
        if (renderer)
        {
            renderer->SetCloth(this);
            // Without this, the distance the root covered while the cloth was disabled would count
            // as one frame's movement in LateUpdate and give a burst of drag.
            if (Transform* root = RootTransform())
                m_LastRootPosition = root->GetPosition();
        }
    }
    else
        UnlinkRenderer();
}

void Cloth::ChangeDisableCount(bool disable)
{
    // The count changes even when there is no kit cloth; only putting to sleep and waking need
    // one.
    m_DisableCount += disable ? 1 : -1;
    if (!m_KitCloth)
        return;
    // m_Paused records that the sleep was forced from here. A cloth that had already fallen asleep
    // by itself is not marked, so lowering the count does not wake it.
    if (m_DisableCount != 0 && !m_KitCloth->isSleeping())
    {
        m_KitCloth->putToSleep();
        m_Paused = true;
    }
    else if (m_Paused)
    {
        m_KitCloth->wakeUp();
        m_Paused = false;
    }
}

void Cloth::ReleaseCloth()
{
    ReleaseKitCloth();
    UnlinkRenderer();
}

void Cloth::ReleaseKitCloth()
{
    if (m_KitCloth)
    {
        // The fabric is fetched before the cloth is released, since the cloth can't be asked for
        // it afterwards. The component owns one reference to each and gives up both here.
        physics3d::ClothFabric* fabric = m_KitCloth->getFabric();
        m_KitCloth->release();
        fabric->release();
        m_KitCloth = nullptr;
    }
    // With the vertex count at 0, the next ApplySkinnedVertices sees a mismatch with a non-empty
    // mesh and builds again. m_BuiltMesh is kept, so that build can tell whether the mesh has
    // changed.
    m_ParticleCount = 0;
    m_MeshVertexCount = 0;
}

// Needs a kit cloth; both callers have checked for one. The result is cached, so GetWorldBounds
// answers without touching the kit.
void Cloth::UpdateWorldBounds()
{
    const physics3d::ClothBounds bounds = m_KitCloth->getWorldBounds(1.0f);
    m_BoundsMin = FromKit(bounds.minimum);
    m_BoundsMax = FromKit(bounds.maximum);
}

std::vector<Cloth*> Cloth::InScene(const physics3d::ClothScene& scene)
{
    // The array is sized from the actor count before the scene fills it. Actors without userData
    // are skipped; InitializeCloth sets userData before adding the actor, so the cloths it builds
    // are found here.
    std::vector<physics3d::Cloth*> actors(scene.getNbActors());
    scene.getActors(actors.data(), uint32_t(actors.size()));
    std::vector<Cloth*> cloths;
    for (physics3d::Cloth* actor : actors)
        if (actor->userData)
            cloths.push_back(static_cast<Cloth*>(actor->userData));
    return cloths;
}

bool Cloth::GetWorldBounds(Vector3f& minimum, Vector3f& maximum) const
{
    if (!m_KitCloth)
        return false;
    minimum = m_BoundsMin;
    maximum = m_BoundsMax;
    return true;
}

// Drops the old cloth, then goes from mesh to particles to fabric to kit cloth, returning at the
// first step that fails with m_KitCloth still null. A failure before the vertex count is stored is
// tried again by the next ApplySkinnedVertices; a later one, such as all particles being fixed, is
// not tried again there while the mesh stays the same.
void Cloth::InitializeCloth()
{
    // Read before ReleaseCloth, which sets the count to 0.
    const uint32_t previousVertexCount = m_MeshVertexCount;
    ReleaseCloth();
    SkinnedMeshRenderer* renderer = FindRenderer();
    if (!renderer)
    {
        ObjectLogError("Cannot initialize Cloth: Missing SkinnedMeshRenderer component", GetInstanceID());
        return;
    }
    // Linked ahead of the checks below, so a build that stops early still leaves the renderer
    // linked to this cloth.
    renderer->SetCloth(this);
    Mesh* mesh = renderer->GetMesh();
    Transform* root = RootTransform();
    if (!mesh || !root || !GetPhysicsSDK())
        return;
    m_LastRootPosition = root->GetPosition();
    Mesh* built = PPtr<Mesh>::FromInstanceID(m_BuiltMesh).Resolve();
    // Coefficients are stored per particle and mean nothing on another mesh, so they are cleared
    // when the mesh or its vertex count has changed. If the previous mesh does not resolve they
    // are kept, and a previous count of 0 skips the count comparison.
    if (built && (built != mesh || (previousVertexCount != 0 && previousVertexCount != built->GetVertexCount())))
        m_Coefficients.clear();
    m_BuiltMesh = mesh->GetInstanceID();

    CollisionMeshData data;
    if (!ExtractFromMesh(*mesh, data))
    {
        ObjectLogError("Cannot initialize Cloth: Unable to extract collision mesh", GetInstanceID());
        return;
    }
    // Vertices are welded: the remap gives a particle index for each mesh vertex, and several
    // vertices may share one. Hence the particle count comes from the positions and the vertex
    // count from the remap.
    m_ParticlePositions = std::move(data.vertices);
    m_ParticleTriangles = std::move(data.indices);
    m_VertexToParticle = std::move(data.remap);
    m_ParticleCount = uint32_t(m_ParticlePositions.size());
    m_MeshVertexCount = uint32_t(m_VertexToParticle.size());
    RemoveDegenerateTriangles(m_ParticleTriangles);
    ComputeClothNormals(m_ParticlePositions, m_ParticleTriangles, m_ParticleNormals);
    m_ClothScene = CreateClothScene();
    if (!m_ClothScene)
        return;
    const Vector3f gravity = FromKit(m_ClothScene->getGravity());
    // Fits the coefficients to the particles: missing entries get the unconstrained default, which
    // makes a free particle, and surplus ones are cut off. A mesh without coefficients therefore
    // becomes a cloth with no fixed particles.
    m_Coefficients.resize(m_ParticleCount);
    m_HasFixedParticles = false;

    Matrix4x4f scale;
    root->GetWorldScaleMatrix(scale);
    std::vector<physics3d::ClothParticle> particles(m_ParticleCount);
    bool anyFree = false;
    for (uint32_t i = 0; i < m_ParticleCount; ++i)
    {
        // Scale goes into the positions because the kit pose carries only the root's position and
        // rotation.
        m_ParticlePositions[i] = scale.MultiplyVector3(m_ParticlePositions[i]);
        // A maxDistance of 0 or less gives an inverse weight of 0, which the solver cannot move;
        // anything above gives 1. So 0 pins a particle, while 0.01 leaves it free within a small
        // sphere.
        const bool free = m_Coefficients[i].maxDistance > 0.0f;
        particles[i] = {ToKit(m_ParticlePositions[i]), free ? 1.0f : 0.0f};
        anyFree |= free;
        m_HasFixedParticles |= !free;
    }
    // Passing this check also proves that there is at least one particle, which taking the address
    // of particles[0] below relies on.
    if (!anyFree)
    {
        ObjectLog(kObjectLogPlain, "All cloth particles are fixed so the Cloth component is not initialized", GetInstanceID());
        return;
    }
    physics3d::ClothMeshDesc desc;
    desc.points = particles.data();
    desc.pointStride = sizeof(physics3d::ClothParticle);
    desc.pointCount = m_ParticleCount;
    // Positions and inverse weights lie interleaved in one array, so both strides are the size of
    // a whole particle.
    desc.invMasses = &particles[0].invWeight;
    desc.invMassStride = sizeof(physics3d::ClothParticle);
    desc.triangles = m_ParticleTriangles.data();
    desc.triangleStride = 3 * sizeof(uint32_t);
    desc.triangleCount = uint32_t(m_ParticleTriangles.size() / 3);
    // The points are in the root's unrotated space, so world gravity is turned by the inverse of
    // the root's rotation to match them.
    const Vector3f down = RotateVectorByQuat(Conjugate(root->GetRotation()), gravity);
    physics3d::ClothFabric* fabric = physics3d::CreateClothFabric(*GetPhysicsSDK(), desc, ToKit(down), true);
    if (!fabric)
    {
        ObjectLogError("Cannot initialize Cloth: Could not create PhysX PxClothFabric", GetInstanceID());
        return;
    }
    m_KitCloth = physics3d::CreateCloth(*GetPhysicsSDK(), physics3d::Pose(), *fabric, particles.data(), 0);
    if (!m_KitCloth)
    {
        // No cloth exists to reach the fabric through ReleaseKitCloth, so it has to be released
        // here.
        fabric->release();
        return;
    }
    SetupColliders();
    m_KitCloth->userData = this;
    m_ClothScene->addActor(*m_KitCloth);
    ClearOutputs();
    UpdateWorldBounds();
    // The new kit cloth has none of the stored settings yet. This has to follow the particle loop,
    // because the tether setting depends on m_HasFixedParticles.
    ApplySettings();
}

// Each listed collider is passed on as its instance ID plus whether it resolves now, and the slot
// layout made from these stays until the next build. The spheres are handed over before the
// capsules, because a capsule is a pair of sphere indices.
void Cloth::SetupColliders()
{
    if (!m_KitCloth)
        return;
    std::vector<std::pair<ClothColliderRef, ClothColliderRef>> pairs;
    for (const auto& [first, second] : m_SphereColliders)
        pairs.push_back({{first.GetInstanceID(), first.Resolve() != nullptr}, {second.GetInstanceID(), second.Resolve() != nullptr}});
    std::vector<ClothColliderRef> capsules;
    for (const PPtr<CapsuleCollider>& capsule : m_CapsuleColliders)
        capsules.push_back({capsule.GetInstanceID(), capsule.Resolve() != nullptr});
    m_Slots = BuildClothColliderSlots(pairs, capsules);
    UpdateCollisionSpheres();
    m_KitCloth->setCollisionSpheres(m_KitSpheres.data(), uint32_t(m_KitSpheres.size()));
    for (const auto& [first, second] : m_Slots.capsules)
        m_KitCloth->addCollisionCapsule(first, second);
}

void Cloth::UpdateCollisionSpheres()
{
    // All slots start as default spheres, and only colliders that still resolve overwrite theirs.
    // Without a root every slot keeps the default.
    m_KitSpheres.assign(m_Slots.SlotCount(), physics3d::ClothSphere());
    Transform* root = RootTransform();
    if (!root)
        return;
    // The matrix leaves out scale to match the kit pose, which has none, so radii and distances
    // keep their world size.
    const Matrix4x4f toLocal = root->GetWorldToLocalMatrixNoScale();
    size_t slot = 0;
    for (int32_t id : m_Slots.spheres)
    {
        if (SphereCollider* sphere = PPtr<SphereCollider>::FromInstanceID(id).Resolve())
            m_KitSpheres[slot] = {ToKit(toLocal.MultiplyPoint3(sphere->GetWorldCenter())),
                                  sphere->GetScaledRadius(Vector3f::one)};
        // The slot moves on even when the collider is gone, or every later sphere would land in
        // the wrong slot and the capsules would join the wrong ends.
        ++slot;
    }
    // Capsule colliders follow the spheres and take two slots each, one per end at plus and minus
    // halfHeight on the x axis. With 3 spheres and 2 capsules, the spheres use slots 0 to 2 and
    // the capsules 3 and 4, then 5 and 6.
    for (int32_t id : m_Slots.capsuleColliders)
    {
        if (CapsuleCollider* capsule = PPtr<CapsuleCollider>::FromInstanceID(id).Resolve())
        {
            float radius = 0.0f, halfHeight = 0.0f;
            capsule->GetScaledRadiusAndHeight(Vector3f::one, radius, halfHeight);
            const Matrix4x4f pose = toLocal * capsule->CalculateWorldMatrix();
            m_KitSpheres[slot] = {ToKit(pose.MultiplyPoint3(Vector3f(halfHeight, 0, 0))), radius};
            m_KitSpheres[slot + 1] = {ToKit(pose.MultiplyPoint3(Vector3f(-halfHeight, 0, 0))), radius};
        }
        slot += 2;
    }
}

std::vector<physics3d::ClothSphere> Cloth::ApplyMotionConstraints(const unsigned char* positions, size_t stride,
                                                                  float scale)
{
    std::vector<physics3d::ClothSphere> entries(m_ParticleCount);
    bool constrained = false;
    for (uint32_t v = 0; v < m_MeshVertexCount; ++v)
    {
        const uint32_t p = m_VertexToParticle[v];
        const float maxDistance = m_Coefficients[p].maxDistance;
        // Where several vertices share a particle, the last one sets the entry.
        entries[p] = {ToKit(clothcomponent::ReadVector(positions, v, stride)), kUnconstrained};
        if (maxDistance < kUnconstrained)
        {
            entries[p].radius = scale * maxDistance;
            constrained = true;
        }
    }
    // While the blend runs the entries are handed over even if nothing is constrained, because
    // WriteSimulatedVertices reads the skinned positions back from the kit. Once the weight is 1
    // and no particle is limited, the constraints are removed.
    if (constrained || m_BlendWeight != 1.0f)
        m_KitCloth->setMotionConstraints(entries.data(), uint32_t(entries.size()));
    else if (m_KitCloth->getNbMotionConstraints() != 0)
        m_KitCloth->setMotionConstraints(nullptr, 0);
    return entries;
}

void Cloth::ApplySeparationConstraints(const std::vector<physics3d::ClothSphere>& motion, const unsigned char* normals,
                                       size_t stride, float scale)
{
    // One entry per particle, from the last vertex welded into it, so
    // vertices sharing a particle do not push it back once each. The
    // entries start from this frame's motion entries, not the kit's: once
    // the blend is done and nothing constrains the motion, the kit holds
    // none.
    if (!normals)
    {
        if (m_KitCloth->getNbSeparationConstraints() != 0)
            m_KitCloth->setSeparationConstraints(nullptr, 0);
        return;
    }
    std::vector<Vector3f> particleNormals(m_ParticleCount);
    for (uint32_t v = 0; v < m_MeshVertexCount; ++v)
        particleNormals[m_VertexToParticle[v]] = clothcomponent::ReadVector(normals, v, stride);
    Mesh* mesh = PPtr<Mesh>::FromInstanceID(m_BuiltMesh).Resolve();
    // The length of the mesh bounds' extent caps the sphere radius; an unconstrained maxDistance
    // would otherwise give an infinite one.
    const float g = mesh ? Magnitude(mesh->GetBounds().m_Extent) : 0.0f;
    std::vector<physics3d::ClothSphere> entries = motion;
    bool constrained = false;
    for (uint32_t p = 0; p < m_ParticleCount; ++p)
    {
        // The sphere is centred d behind the skinned vertex with radius e, so its surface lies
        // collisionSphereDistance behind the vertex at scale 1. With maxDistance 0.1,
        // collisionSphereDistance 0.02 and a large mesh, e is 0.2 and d is 0.22, and the surface
        // is 0.02 behind.
        const float e = std::min(g, 2.0f * m_Coefficients[p].maxDistance);
        const float d = m_Coefficients[p].collisionSphereDistance + e;
        entries[p].pos = ToKit(FromKit(entries[p].pos) - particleNormals[p] * d);
        entries[p].radius = e;
        // An unlimited collisionSphereDistance is so large that adding e is lost in rounding, so d
        // stays at the limit and the particle does not count as constrained.
        if (d < kUnconstrained)
        {
            entries[p].radius = e * scale;
            constrained = true;
        }
    }
    if (constrained)
        m_KitCloth->setSeparationConstraints(entries.data(), uint32_t(entries.size()));
    else if (m_KitCloth->getNbSeparationConstraints() != 0)
        m_KitCloth->setSeparationConstraints(nullptr, 0);
}

// Takes one frame's skinned vertices, in the root's space, as the new targets. A changed mesh or
// vertex count, or a released cloth, leads to a build first, so the kit cloth is tested only after
// that. Root pose, optional reset, constraints and collision spheres are then all set from the
// same frame.
void Cloth::ApplySkinnedVertices(const void* positions, const void* normals, const void*, size_t stride)
{
    SkinnedMeshRenderer* renderer = FindRenderer();
    Mesh* mesh = renderer ? renderer->GetMesh() : nullptr;
    if (!mesh || mesh->GetInstanceID() != m_BuiltMesh || mesh->GetVertexCount() != m_MeshVertexCount)
        InitializeCloth();
    Transform* root = RootTransform();
    if (!m_KitCloth || !root || !positions)
        return;
    Vector3f position;
    Quaternionf rotation;
    root->GetPositionAndRotation(position, rotation);
    const physics3d::Pose pose = ToKit(position, rotation);
    m_KitCloth->setTargetPose(pose);
    const auto* skinned = static_cast<const unsigned char*>(positions);
    // Outside play mode each call snaps the cloth to the skinned pose; in play mode this happens
    // once per pending reset.
    if (m_ResetPending || !IsInPlayMode())
    {
        m_ResetPending = false;
        const physics3d::ClothParticle* current = m_KitCloth->lockParticleData();
        // The particles are copied so that the lock is given back before setParticles, and only
        // the positions are replaced: the inverse weights, and with them the fixed particles, stay
        // as built.
        std::vector<physics3d::ClothParticle> copy(current, current + m_ParticleCount);
        m_KitCloth->unlockParticleData();
        for (uint32_t v = 0; v < m_MeshVertexCount; ++v)
            copy[m_VertexToParticle[v]].pos = ToKit(clothcomponent::ReadVector(skinned, v, stride));
        // The same array serves as current and previous state, so the particles restart without
        // velocity. Setting the global pose and clearing the interpolation keeps the jump to the
        // new pose from acting as motion.
        m_KitCloth->setParticles(copy.data(), copy.data());
        m_KitCloth->setGlobalPose(pose);
        m_KitCloth->clearInterpolation();
    }
    const Vector3f lossy = root->GetWorldScaleLossy();
    // Constraint spheres have one radius, so a non-uniform scale is averaged: (1, 2, 3) gives 2.
    const float scale = (lossy.x + lossy.y + lossy.z) / 3.0f;
    ApplySeparationConstraints(ApplyMotionConstraints(skinned, stride, scale), static_cast<const unsigned char*>(normals),
                               stride, scale);
    // The const is cast away because WriteSimulatedVertices writes into this same storage.
    m_OutputPositions = static_cast<unsigned char*>(const_cast<void*>(positions));
    m_OutputNormals = static_cast<unsigned char*>(const_cast<void*>(normals));
    m_OutputStride = stride;
    UpdateCollisionSpheres();
    if (!m_KitSpheres.empty())
        m_KitCloth->setCollisionSpheres(m_KitSpheres.data(), uint32_t(m_KitSpheres.size()));
}

void Cloth::WriteSimulatedVertices()
{
    SkinnedMeshRenderer* renderer = FindRenderer();
    // If the renderer is gone or linked elsewhere, the remembered storage may no longer be valid,
    // so it is dropped before anything can be written.
    if (!renderer || renderer->GetCloth() != this)
        ClearOutputs();
    if (!m_OutputPositions || !m_KitCloth)
        return;
    const physics3d::ClothParticle* particles = m_KitCloth->lockParticleData();
    if (!particles)
        return;
    const float w = m_BlendWeight;
    // The motion entries hold the skinned positions and are needed only during the blend. If the
    // kit has none, the simulated positions are used alone.
    const physics3d::ClothSphere* motion =
        w != 1.0f && m_KitCloth->getNbMotionConstraints() != 0 ? m_KitCloth->getMotionConstraints() : nullptr;
    // At weight 0.25, a particle simulated at x = 2 and skinned at x = 1 is drawn at 1.25.
    for (uint32_t p = 0; p < m_ParticleCount; ++p)
        m_ParticlePositions[p] = motion ? FromKit(particles[p].pos) * w + FromKit(motion[p].pos) * (1.0f - w)
                                        : FromKit(particles[p].pos);
    // Welded vertices all get their particle's position, so seams stay closed.
    for (uint32_t v = 0; v < m_MeshVertexCount; ++v)
        clothcomponent::WriteVector(m_OutputPositions, v, m_OutputStride, m_ParticlePositions[m_VertexToParticle[v]]);
    if (m_OutputNormals)
    {
        // Computed after the blend, so the normals fit the surface that is drawn and not the raw
        // simulation. The work is skipped when no normal storage was handed in.
        ComputeClothNormals(m_ParticlePositions, m_ParticleTriangles, m_ParticleNormals);
        for (uint32_t v = 0; v < m_MeshVertexCount; ++v)
            clothcomponent::WriteVector(m_OutputNormals, v, m_OutputStride, m_ParticleNormals[m_VertexToParticle[v]]);
    }
    m_KitCloth->unlockParticleData();
    UpdateWorldBounds();
}

void Cloth::LateUpdate()
{
    const TimeManager* time = GetTimeManagerPtr();
    const float dt = time ? time->GetDeltaTime() : 0.0f;
    if (m_KitCloth)
    {
        const Vector3f& r = m_Settings.randomAcceleration;
        const float u1 = DrawClothRandom(), u2 = DrawClothRandom(), u3 = DrawClothRandom();
        // Each axis comes to r * (1 - 2u): a draw of 0 gives +r, 0.5 gives 0 and 1 gives -r.
        Vector3f a = m_Settings.externalAcceleration +
                     Vector3f(r.x * (1 - u1) - r.x * u1, r.y * (1 - u2) - r.y * u2, r.z * (1 - u3) - r.z * u3);
        Transform* root = RootTransform();
        // Without a root the last position stands in, which makes the movement zero.
        const Vector3f q = root ? root->GetPosition() : m_LastRootPosition;
        // Drag from the root's movement is used only if some particles are fixed to it, and the dt
        // test avoids dividing by zero.
        if (m_HasFixedParticles && dt > 0.0f)
        {
            // The velocity points against the movement, and multiplying by its own length makes
            // the drag grow with the square of the speed. A root moving 0.1 m along +x in 0.02 s
            // gives -5 m/s, so -25 times worldVelocityScale is added on x.
            const Vector3f w = (m_LastRootPosition - q) * (1.0f / dt);
            a += w * Magnitude(w) * m_Settings.worldVelocityScale;
        }
        // Stored even when no drag was added, so the next frame measures only its own movement.
        m_LastRootPosition = q;
        m_KitCloth->setExternalAcceleration(ToKit(a));
    }
    // Time-based and capped at 1: with a blend time of 0.1 s, a 0.02 s frame adds 0.2, which makes
    // about five frames.
    if (m_BlendWeight < 1.0f)
        m_BlendWeight = std::min(1.0f, m_BlendWeight + dt / m_BlendTime);
    if (m_KitCloth && m_WakeRequest && !m_Paused)
        m_KitCloth->wakeUp();
    // Cleared whether or not it was used, so a request made while the cloth is paused does not
    // wake it later.
    m_WakeRequest = false;
}

void Cloth::SetBendingStiffness(float value)
{
    clothcomponent::StoreClamped(m_Settings, &ClothSettings::bendingStiffness, value);
    if (!m_KitCloth)
        return;
    // The configuration is read, changed and set back, so its other values survive.
    physics3d::ClothStretchConfig config = m_KitCloth->getStretchConfig(physics3d::kClothPhaseBending);
    config.stiffness = m_Settings.bendingStiffness;
    m_KitCloth->setStretchConfig(physics3d::kClothPhaseBending, config);
}

void Cloth::SetStretchingStiffness(float value)
{
    clothcomponent::StoreClamped(m_Settings, &ClothSettings::stretchingStiffness, value);
    if (!m_KitCloth)
        return;
    // Vertical and horizontal threads share one stiffness; the bending phase has its own setter.
    for (physics3d::ClothPhaseType phase : {physics3d::kClothPhaseVertical, physics3d::kClothPhaseHorizontal})
    {
        physics3d::ClothStretchConfig config = m_KitCloth->getStretchConfig(phase);
        config.stiffness = m_Settings.stretchingStiffness;
        m_KitCloth->setStretchConfig(phase, config);
    }
}

void Cloth::SetUseTethers(bool value)
{
    m_Settings.useTethers = value;
    // Tethers hold free particles to fixed ones, so without fixed particles the stiffness is 0
    // whatever the setting says. The stored setting is unchanged and takes effect again after a
    // build that has some.
    if (m_KitCloth)
        m_KitCloth->setTetherConfig({value && m_HasFixedParticles ? 1.0f : 0.0f, 1.0f});
}

void Cloth::SetDamping(float value)
{
    clothcomponent::StoreClamped(m_Settings, &ClothSettings::damping, value);
    const float d = m_Settings.damping;
    if (m_KitCloth)
        m_KitCloth->setDampingCoefficient({d, d, d});
}

void Cloth::SetFriction(float value)
{
    clothcomponent::StoreClamped(m_Settings, &ClothSettings::friction, value);
    if (m_KitCloth)
        m_KitCloth->setFrictionCoefficient(m_Settings.friction);
}

void Cloth::SetCollisionMassScale(float value)
{
    clothcomponent::StoreClamped(m_Settings, &ClothSettings::collisionMassScale, value);
    if (m_KitCloth)
        m_KitCloth->setCollisionMassScale(m_Settings.collisionMassScale);
}

// Adds one extra collision point in the middle of each triangle. Each takes four indices: three
// particles and a row in the weight table, here the single row of thirds. Triangles 0 1 2 and 2 1
// 3 become 0 1 2 0 and 2 1 3 0, a count of 2. Passing false hands over a count of 0, which removes
// them.
void Cloth::SetUseVirtualParticles(bool value)
{
    m_Settings.useVirtualParticles = value;
    if (!m_KitCloth)
        return;
    const physics3d::Vec3 third{1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f};
    std::vector<uint32_t> indices;
    if (value)
        for (size_t t = 0; t + 2 < m_ParticleTriangles.size(); t += 3)
            indices.insert(indices.end(), {m_ParticleTriangles[t], m_ParticleTriangles[t + 1], m_ParticleTriangles[t + 2], 0u});
    m_KitCloth->setVirtualParticles(uint32_t(indices.size() / 4), indices.data(), 1, &third);
}

void Cloth::SetSolverFrequency(uint32_t value)
{
    clothcomponent::StoreClamped(m_Settings, &ClothSettings::solverFrequency, value);
    if (m_KitCloth)
        m_KitCloth->setSolverFrequency(float(m_Settings.solverFrequency));
}

void Cloth::SetSleepThreshold(float value)
{
    clothcomponent::StoreClamped(m_Settings, &ClothSettings::sleepThreshold, value);
    if (m_KitCloth)
        m_KitCloth->setSleepLinearVelocity(m_Settings.sleepThreshold);
}

void Cloth::ApplySettings()
{
    // Works from a copy because the setters store clamped values back into m_Settings. Once a
    // value has been brought into range, later passes log nothing for it.
    const ClothSettings s = m_Settings;
    SetBendingStiffness(s.bendingStiffness);
    SetStretchingStiffness(s.stretchingStiffness);
    SetUseTethers(s.useTethers);
    // Gravity, the inertia scales and continuous collision have no setter, so a change made
    // through EditSettings reaches the kit only here. The external and random accelerations and
    // worldVelocityScale are read by LateUpdate each time and need no call.
    if (m_KitCloth)
        m_KitCloth->setActorFlag(physics3d::kActorDisableGravity, !s.useGravity);
    SetDamping(s.damping);
    if (m_KitCloth)
    {
        const float a = s.worldAccelerationScale;
        m_KitCloth->setLinearInertiaScale({a, a, a});
        m_KitCloth->setAngularInertiaScale({a, a, a});
    }
    SetFriction(s.friction);
    SetCollisionMassScale(s.collisionMassScale);
    if (m_KitCloth)
        m_KitCloth->setClothFlag(physics3d::kClothSweptContact, s.useContinuousCollision);
    SetUseVirtualParticles(s.useVirtualParticles);
    SetSolverFrequency(s.solverFrequency);
    SetSleepThreshold(s.sleepThreshold);
}
} // namespace Kyvex
