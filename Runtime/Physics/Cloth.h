#pragma once
// Cloth (class 183): turns the mesh of the SkinnedMeshRenderer on its game
// object into a kit cloth. Every rendered frame the renderer's skinned
// vertices become the cloth's targets (fixed particles, how far the others
// may stray, how far inside the body they may not go); the cloth scene
// simulates; the simulated positions and normals are written back into the
// renderer's skinned vertices before they are uploaded. The cloth meets
// only the spheres and capsules made from its collider lists.
//
// Outputs: the renderer's skinned-vertex storage as last handed in. They
// are cleared whenever the renderer link goes (disabling, deactivation,
// release), and the write-back needs the link, so a paused cloth never
// writes into storage that the renderer no longer hands in.
// Collider slots: one per listed collider, fixed at the build; a collider
// destroyed later keeps its slot with radius 0, so capsules stay on the
// spheres they were made for.
// Threading: main thread; the kit cloth is only touched outside the cloth
// scene's step.
#include <cstdint>
#include <utility>
#include <vector>

#include "Kits/Physics3D/Cloth.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Physics/ClothSetup.h"

class CapsuleCollider;
class SphereCollider;
class SkinnedMeshRenderer;
class Transform;

// How far a particle may move from its skinned position (0 or less: fixed;
// the largest float: unconstrained) and how far behind the skinned vertex,
// against its normal, its separation sphere's surface lies (the largest
// float: none). 8 bytes.
struct ClothConstrainCoefficients
{
    float maxDistance = 3.4028235e38f;
    float collisionSphereDistance = 3.4028235e38f;
    static const char* GetTypeString() { return "ClothConstrainCoefficients"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(maxDistance, "maxDistance");
        transfer.Transfer(collisionSphereDistance, "collisionSphereDistance");
    }
};

namespace Kyvex
{
class Cloth : public Behaviour
{
public:
    static constexpr int kClassID = 183;

    Cloth(MemLabelIdentifier label, int mode);
    ~Cloth() override;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    void ResetToDefaults() override;
    void AwakeAfterLoad(int mode) override;
    void Deactivate(int mode) override;
    void CleanupBeforeDestroy() override;
    void LateUpdate() override;
    void SetEnabled(bool enabled) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    void InitializeCloth();
    // The kit cloth released and the renderer unlinked.
    void ReleaseCloth();
    void ApplySettings();
    // Positions and normals: Vector3f at the pointer + vertex x stride, one
    // per mesh vertex; normals may be null; tangents are not used.
    void ApplySkinnedVertices(const void* positions, const void* normals, const void* tangents, size_t stride);
    void WriteSimulatedVertices();
    void ChangeDisableCount(bool disable);

    // Setters: store (clamped, logging the range message) and hand to the kit cloth.
    void SetBendingStiffness(float value);
    void SetStretchingStiffness(float value);
    void SetUseTethers(bool value);
    void SetDamping(float value);
    void SetFriction(float value);
    void SetCollisionMassScale(float value);
    void SetUseVirtualParticles(bool value);
    void SetSolverFrequency(uint32_t value);
    void SetSleepThreshold(float value);

    const ClothSettings& GetSettings() const { return m_Settings; }
    ClothSettings& EditSettings() { return m_Settings; }  // stored values; ApplySettings hands them on
    std::vector<ClothConstrainCoefficients>& EditCoefficients() { return m_Coefficients; }
    std::vector<PPtr<CapsuleCollider>>& EditCapsuleColliders() { return m_CapsuleColliders; }
    std::vector<std::pair<PPtr<SphereCollider>, PPtr<SphereCollider>>>& EditSphereColliders() { return m_SphereColliders; }

    physics3d::Cloth* GetKitCloth() const { return m_KitCloth; }
    const ClothColliderSlots& GetColliderSlots() const { return m_Slots; }
    float GetBlendWeight() const { return m_BlendWeight; }
    bool HasOutputs() const { return m_OutputPositions != nullptr; }
    SkinnedMeshRenderer* GetRenderer() const { return FindRenderer(); }
    // The components of the cloth scene's actors, in actor order.
    static std::vector<Cloth*> InScene(const physics3d::ClothScene& scene);
    // World bounds after the last build or write-back; false without a kit cloth.
    bool GetWorldBounds(Vector3f& minimum, Vector3f& maximum) const;

private:
    void ReleaseKitCloth();
    SkinnedMeshRenderer* FindRenderer() const;
    Transform* RootTransform() const;
    void SetupColliders();
    void UpdateCollisionSpheres();
    void ClearOutputs();
    void UnlinkRenderer();
    void UpdateWorldBounds();
    // Hands the kit the motion constraints when they constrain or blend;
    // returns them (one per particle, at the skinned positions) either way.
    std::vector<physics3d::ClothSphere> ApplyMotionConstraints(const unsigned char* positions, size_t stride, float scale);
    // Separation spheres pushed in from the motion entries along the normals.
    void ApplySeparationConstraints(const std::vector<physics3d::ClothSphere>& motion, const unsigned char* normals,
                                    size_t stride, float scale);

    ClothSettings m_Settings;
    std::vector<ClothConstrainCoefficients> m_Coefficients;
    std::vector<PPtr<CapsuleCollider>> m_CapsuleColliders;
    std::vector<std::pair<PPtr<SphereCollider>, PPtr<SphereCollider>>> m_SphereColliders;

    physics3d::Cloth* m_KitCloth = nullptr;
    physics3d::ClothScene* m_ClothScene = nullptr;
    ClothColliderSlots m_Slots;
    std::vector<physics3d::ClothSphere> m_KitSpheres;  // reused frame to frame
    Vector3f m_BoundsMin, m_BoundsMax;
    int32_t m_BuiltMesh = 0;                   // instance ID
    uint32_t m_ParticleCount = 0;
    uint32_t m_MeshVertexCount = 0;
    std::vector<uint32_t> m_VertexToParticle;  // per mesh vertex
    std::vector<uint32_t> m_ParticleTriangles; // three per triangle
    std::vector<Vector3f> m_ParticlePositions;
    std::vector<Vector3f> m_ParticleNormals;
    unsigned char* m_OutputPositions = nullptr;
    unsigned char* m_OutputNormals = nullptr;
    size_t m_OutputStride = 0;                 // bytes
    float m_BlendWeight = 0.0f;
    float m_BlendTime = 0.1f;                  // seconds
    int32_t m_DisableCount = 0;
    bool m_Paused = false;
    bool m_WakeRequest = false;
    bool m_ResetPending = true;
    bool m_HasFixedParticles = false;
    Vector3f m_LastRootPosition;
    BehaviourListNode m_LateUpdateNode{this};
};
} // namespace Kyvex
