#pragma once
// PhysicsManager: the project's 3D physics settings (gravity, sleep and
// bounce thresholds, default contact offset, solver iterations, whether
// queries hit triggers, adaptive force, the default physic material) and
// the layer collision matrix; a global manager in manager slot 9.
//
// Settings that only mean something to a running kit (sleep threshold,
// solver iterations, contact offset) are taken from stored data only while
// the kit runs. Solver iterations are kept in [1, 100]; the contact offset
// above 0 ("The default contact offset must be greater than zero").
// Threading: main thread.
#include <vector>

#include "Kits/Physics3D/Physics3DTypes.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Objects/ListNode.h"
#include "Runtime/Objects/Managers/GameManager.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Physics/LayerCollisionMatrix.h"
#include "Runtime/Physics/RigidbodyInterpolationRecord.h"
#include "Runtime/Physics/TriggerPairSet.h"

class Collider;
class PhysicMaterial;
class Rigidbody;

class PhysicsManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = 55;
    static constexpr int kMinSolverIterations = 1;
    static constexpr int kMaxSolverIterations = 100;
    // Bodies are listed by the depth of their Transform (0: a root); deeper
    // ones share the last list.
    static constexpr int kRigidbodyDepthCount = 64;

    PhysicsManager(MemLabelIdentifier label, int mode);
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // Whether manager slot 9 holds one.
    static bool Exists();

    // With a running kit: gravity, bounce threshold, solver iterations and
    // a 32-row matrix back to their defaults, both trigger pair sets
    // emptied; otherwise nothing.
    void ResetToDefaults() override;
    // Empties the interpolation and depth lists.
    void CleanupBeforeDestroy() override;
    // Pushes gravity and bounce threshold into the scene, then (in slot 9)
    // the default material into kit material 0.
    void AwakeAfterLoad(int mode) override;

    const Vector3f& GetGravity() const { return m_Gravity; }
    // Stores a changed gravity, sets it on the scene and wakes every
    // dynamic body. Non-finite values are refused with an error.
    void SetGravity(const Vector3f& gravity);
    void WakeUpAllBodies();
    float GetDefaultContactOffset() const { return m_DefaultContactOffset; }
    void SetDefaultContactOffset(float offset);  // metres, > 0; only with a running kit
    float GetSleepThreshold() const { return m_SleepThreshold; }      // mass-normalised energy
    float GetBounceThreshold() const { return m_BounceThreshold; }    // metres per second
    int GetSolverIterationCount() const { return m_SolverIterationCount; }
    bool GetQueriesHitTriggers() const { return m_QueriesHitTriggers; }
    bool GetEnableAdaptiveForce() const { return m_EnableAdaptiveForce; }
    bool GetTransformMessagesEnabled() const { return m_TransformMessagesEnabled; }
    PPtr<PhysicMaterial> GetDefaultMaterialReference() const { return m_DefaultMaterial; }
    void SetDefaultMaterialReference(PPtr<PhysicMaterial> material) { m_DefaultMaterial = material; }
    // What the default material reference resolved to at the last
    // ApplyDefaultMaterial.
    PhysicMaterial* GetCachedDefaultMaterial() const { return m_CachedDefaultMaterial; }

    const LayerCollisionMatrix& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }
    LayerCollisionMatrix& GetLayerCollisionMatrix() { return m_LayerCollisionMatrix; }
    bool GetIgnoreCollision(int firstLayer, int secondLayer) const
    {
        return m_LayerCollisionMatrix.GetIgnoreCollision(firstLayer, secondLayer);
    }

    // Resolves the default material: its values go to kit material 0, or
    // (0.6, 0.6, 0) when it does not resolve.
    void ApplyDefaultMaterial();
    // One fixed step of the scene by the time manager's fixed delta.
    void FixedUpdate();

    // The bodies in the scene by hierarchy depth, each list in the order the
    // bodies joined it.
    List<Rigidbody>& GetRigidbodyDepthList(int depth) { return m_DepthLists[depth]; }
    // Moves the node to the end of the list of that depth; a depth of 63 or
    // more logs "Too deep hierarchy to perform rigidbody ordering. Nested
    // rigidbodies might look strange" and uses 63.
    void SetRigidbodyDepth(ListNode<Rigidbody>& node, int depth);
    // The records of the bodies that interpolate or extrapolate, newest first.
    List<RigidbodyInterpolationRecord>& GetInterpolatedBodies() { return m_InterpolatedBodies; }

    TriggerPairSet& GetTriggerStayPairs() { return m_TriggerStayPairs; }
    TriggerPairSet& GetTriggerQuietPairs() { return m_TriggerQuietPairs; }
    // Copies the quiet pairs of the collider (or of every collider of the
    // body) into the stay set: its game object now handles OnTriggerStay.
    void PromoteTriggerPairsOf(const Collider& collider);
    void PromoteTriggerPairsOfBody(const Rigidbody& body);
    // Drops the quiet pairs of a collider (or of a body's colliders) that
    // deactivates.
    void ForgetTriggerPairsOf(const Collider& collider);
    void ForgetTriggerPairsOfBody(const Rigidbody& body);

    // Whether the colliders named by two shapes' filter words (words 1 and
    // 3) ignore each other.
    static bool IsPairIgnored(const physics3d::FilterData& first, const physics3d::FilterData& second);
    double GetSimulationTime() const { return m_SimulationTime; }  // seconds simulated

private:
    void SetSolverIterationCount(int count);

    Vector3f m_Gravity{0.0f, -9.81f, 0.0f};
    float m_SleepThreshold = 0.005f;
    float m_DefaultContactOffset = 0.01f;
    float m_BounceThreshold = 2.0f;
    bool m_QueriesHitTriggers = true;
    bool m_EnableAdaptiveForce = false;
    bool m_TransformMessagesEnabled = true;
    PPtr<PhysicMaterial> m_DefaultMaterial;
    PhysicMaterial* m_CachedDefaultMaterial = nullptr;
    int m_SolverIterationCount = 6;
    LayerCollisionMatrix m_LayerCollisionMatrix;
    double m_SimulationTime = 0.0;
    List<RigidbodyInterpolationRecord> m_InterpolatedBodies;
    List<Rigidbody> m_DepthLists[kRigidbodyDepthCount];
    TriggerPairSet m_TriggerStayPairs;
    TriggerPairSet m_TriggerQuietPairs;
};

// The manager of slot 9; only when PhysicsManager::Exists().
PhysicsManager& GetPhysicsManager();
