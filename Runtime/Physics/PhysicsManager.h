#pragma once
// PhysicsManager: the project's 3D physics settings (gravity, sleep and
// bounce thresholds, default contact offset, solver iterations, whether
// queries hit triggers, adaptive force, the default physic material) and
// the layer collision matrix; a global manager in manager slot 9. At run
// time it also steps the scene (FixedUpdate: the simulation as an engine
// job, then the bodies' poses written back parent before child, then the
// buffered contact, trigger and joint-break messages), smooths the bodies'
// Transforms between steps, answers raycasts and keeps the vehicles' wheel
// rays up to date.
//
// Settings that only mean something to a running kit (sleep threshold,
// solver iterations, contact offset) are taken from stored data only while
// the kit runs. Solver iterations are kept in [1, 100]; the contact offset
// above 0 ("The default contact offset must be greater than zero").
//
// The manager is the scene's simulation-event callback: the kit calls it
// inside the step's fetch, where it only buffers; scripts hear of it after
// the write-back, with immediate destruction of components forbidden.
// Threading: main thread.
#include <string>
#include <vector>

#include "Kits/Physics3D/Physics3DTypes.h"
#include "Kits/Physics3D/SceneQuery.h"
#include "Kits/Physics3D/SimulationEvents.h"
#include "Runtime/Foundation/Jobs/JobTypes.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Objects/ListNode.h"
#include "Runtime/Objects/Managers/GameManager.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Physics/CollisionRecord.h"
#include "Runtime/Physics/LayerCollisionMatrix.h"
#include "Runtime/Physics/RigidbodyInterpolationRecord.h"
#include "Runtime/Physics/RigidbodyWriteBackState.h"
#include "Runtime/Physics/TriggerPairSet.h"
#include "Runtime/Player/ModuleInterfaces.h"

namespace physics3d
{
class RigidDynamic;
class VehicleNoDrive;
struct WheelQueryResult;
}
class btCollisionObject;
class Collider;
class PhysicMaterial;
class Rigidbody;
class SkinnedMeshRenderer;

// A message a collider leaves for the next step to log as an error with
// its scene path and then its detail (a concave mesh on a moving body,
// with the mesh's path and name, ...). The entry belongs to whoever linked
// it; the step unlinks it.
struct DeferredColliderMessage
{
    ListNode<DeferredColliderMessage> node{this};
    std::string message;
    std::string detail;
    Collider* collider = nullptr;
};

class PhysicsManager : public GlobalGameManager, public physics3d::SimulationEventCallback
{
public:
    static constexpr int kClassID = 55;
    static constexpr int kMinSolverIterations = 1;
    static constexpr int kMaxSolverIterations = 100;
    // Bodies are listed by the depth of their Transform (0: a root); deeper
    // ones share the last list.
    static constexpr int kRigidbodyDepthCount = 64;

    // With a running kit: applies the default material, becomes the scene's
    // event callback and notes the collider classes.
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
    // Empties the interpolation, depth and deferred-message lists and stops
    // being the scene's event callback.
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
    // One fixed step by the time manager's fixed delta: the deferred
    // collider messages, the interpolation records' poses, the vehicles, the
    // simulation, the write-back by depth (a sleeping body is not written)
    // and the step's messages. A refused step (the kit's error) writes and
    // sends nothing.
    void FixedUpdate();
    // First fixed step of a frame: the Transforms of the awake smoothed
    // bodies go back to their simulated poses.
    void RestoreInterpolatedPoses();
    // After the fixed steps: the smoothed bodies' Transforms at the frame
    // time, between the last two steps (interpolate) or past the last one
    // (extrapolate). A body teleported since the last step is skipped.
    void InterpolateRigidbodies();
    // Late in the frame: the frame-time average cloth runs by, then the
    // cloth step (there is nothing to step without a cloth scene), and the
    // wait for the cloth's jobs.
    void BeginClothSimulation();
    // Steps the cloth scene by the frame delta (in play mode) and writes
    // every cloth's simulated vertices back.
    void SimulateClothScene();
    void EndClothSimulation();
    float GetSmoothedDeltaTime() const { return m_SmoothedDeltaTime; }
    // Whether "OnTransformChanged" reaches the collider classes.
    void SetTransformMessagesEnabled(bool enabled);
    // The colliders' message-table classes (every concrete collider class).
    const std::vector<int>& GetColliderClassIDs() const { return m_ColliderClassIDs; }
    // Links the entry at the front (moving it there when it is linked): the
    // next step logs the newest message first.
    void LinkDeferredColliderMessage(DeferredColliderMessage& entry) { m_DeferredColliderMessages.push_front(entry.node); }

    // Kit callbacks inside the step's fetch: they only buffer.
    void onConstraintBreak(physics3d::ConstraintInfo* constraints, uint32_t count) override;
    void onContact(const physics3d::ContactPairHeader& header, const physics3d::ContactPair* pairs, uint32_t count) override;
    void onTrigger(physics3d::TriggerPair* pairs, uint32_t count) override;
    void onWake(physics3d::RigidActor**, uint32_t) override {}
    void onSleep(physics3d::RigidActor**, uint32_t) override {}
    // The step's messages, in order: trigger enter and exit, trigger stay,
    // collisions, broken joints; the buffers are empty afterwards.
    void SendCollisionCallbacks();
    const std::vector<TriggerEvent>& GetTriggerEvents() const { return m_TriggerEvents; }
    const std::vector<CollisionRecord>& GetCollisionRecords() const { return m_CollisionRecords; }
    const std::vector<int>& GetBrokenJoints() const { return m_BrokenJoints; }

    // Scene raycasts (unit direction, metres; +infinity reaches as far as a
    // float can): the closest hit, or every hit (in the kit's order, into
    // a vector of the manager's that the next query overwrites).
    // `triggerInteraction`: 0 as m_QueriesHitTriggers says, 1 never, 2 always.
    // A non-finite origin, direction or distance, or a distance of 0 or
    // less, hits nothing.
    bool RaycastClosest(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask,
                        int triggerInteraction, RaycastHit& hit);
    const std::vector<RaycastHit>& RaycastAll(const Vector3f& origin, const Vector3f& direction, float distance,
                                              int layerMask, int triggerInteraction);
    // Whether a query with this trigger interaction hits trigger colliders.
    bool QueriesHitTriggers(int triggerInteraction) const;

    // The vehicles whose wheels cast suspension rays each step. The index a
    // vehicle gets is its place in the list; removing one moves the last
    // vehicle into its place (its body is told). Wheel counts are added and
    // removed rounded up to a multiple of 4.
    int RegisterVehicle(physics3d::VehicleNoDrive& vehicle, physics3d::WheelQueryResult* wheelResults, uint32_t wheelCount);
    void UnregisterVehicle(physics3d::VehicleNoDrive& vehicle, int index);
    // Retags the vehicle's shapes and wheel rays at the next step.
    void MarkVehicleForUpdate(int index);
    // Wheels touching the collider's shape lose their contact.
    void ForgetWheelContactsOfShape(const Collider& collider);
    uint32_t GetTotalWheelCount() const;

    // A body in the scene as the write-back reads it: packed, so that the
    // walk over a depth's bodies is a scan, with its actor's Bullet object
    // (whose sleep and pose the step has just touched) and a copy of its
    // write-back state beside it, so that the walk reads neither the actor
    // nor the body unless it must work out the state again, pin frozen axes
    // or send the velocity message. A listed body keeps its actor (replacing
    // it takes the body out first) and its game object (leaving it or its
    // activity takes the body out first).
    struct DepthEntry
    {
        Rigidbody* body;  // null: the body left; the next write-back packs the list
        const btCollisionObject* object;  // the body's actor's
        RigidbodyWriteBackState writeBack;
    };
    // The bodies in the scene by hierarchy depth, each list in the order the
    // bodies joined it.
    const std::vector<DepthEntry>& GetRigidbodyDepthList(int depth) const { return m_DepthLists[depth]; }
    // Moves the body to the end of the list of that depth; a depth of 63 or
    // more logs "Too deep hierarchy to perform rigidbody ordering. Nested
    // rigidbodies might look strange" and uses 63. The body must have an actor.
    void SetRigidbodyDepth(Rigidbody& body, int depth);
    // Takes the body out of its depth list (nothing when this manager does
    // not list it).
    void RemoveRigidbodyDepth(Rigidbody& body);
    // The listed body's write-back state changed: its entry takes the copy.
    void UpdateRigidbodyDepthEntry(const Rigidbody& body);
    // The records of the bodies that interpolate or extrapolate, newest first.
    List<RigidbodyInterpolationRecord>& GetInterpolatedBodies() { return m_InterpolatedBodies; }

    TriggerPairSet& GetTriggerStayPairs() { return m_TriggerStayPairs; }
    void ClearTriggerPairs();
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
    void PrintDeferredColliderMessages();
    void SaveInterpolationPoses();
    // Each body keeps the velocity it enters the step with, for its
    // collisions' relative velocity.
    void SaveStepStartVelocities();
    // Only while the colliders' transform messages are silenced.
    void WriteBackPoses();
    // Drops the null entries of a depth list, keeping the order.
    void PackDepthList(int depth);
    // Empties the depth lists; the bodies are listed nowhere.
    void ForgetDepthLists();
    void UpdateVehicles();
    void SetRigidbodyTransformMessagesEnabled(bool enabled);
    void ProcessTriggerPairs();
    void SendTriggerStay();
    void SendContactMessages();
    void ProcessJointBreaks();
    void SendTriggerMessage(Collider& trigger, Collider& other, const MessageIdentifier& message);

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
    std::vector<DepthEntry> m_DepthLists[kRigidbodyDepthCount];
    uint32_t m_DepthListLeft[kRigidbodyDepthCount] = {};  // null entries in each list
    // While the write-back walks the lists, a body that leaves only nulls its entry.
    bool m_WritingBackPoses = false;
    TriggerPairSet m_TriggerStayPairs;
    TriggerPairSet m_TriggerQuietPairs;
    List<DeferredColliderMessage> m_DeferredColliderMessages;
    std::vector<TriggerEvent> m_TriggerEvents;
    std::vector<CollisionRecord> m_CollisionRecords;
    // Point lists of records already sent, emptied, kept for their capacity.
    std::vector<std::vector<ContactPointRecord>> m_SpareContactPoints;
    std::vector<int> m_BrokenJoints;
    std::vector<int> m_ColliderClassIDs;
    bool m_RigidbodyClassRegistered = false;
    float m_SmoothedDeltaTime = 0.0f;
    JobFence m_ClothJobFence;
    std::vector<SkinnedMeshRenderer*> m_ClothSkinnedMeshes;
    std::vector<physics3d::RaycastHit> m_RaycastTouchBuffer;
    std::vector<RaycastHit> m_RaycastAllHits;
};

// The manager of slot 9; only when PhysicsManager::Exists().
PhysicsManager& GetPhysicsManager();
