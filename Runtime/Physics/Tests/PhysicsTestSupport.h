#pragma once
// Physics test fixture: the manager and physic material classes registered
// once for the run; each test starts the kit (with a job scheduler of one
// worker), may put a physics manager into slot 9, and shuts the kit down
// after itself, deleting the objects it made.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Serialize/SerializeTypes.h"

// The stored form of the physics settings, of any version (version 1 names
// the query flag "m_RaycastsHitTriggers").
struct StoredPhysicsManager
{
    int version = 2;
    Vector3f gravity{0.0f, -9.81f, 0.0f};
    SInt32 defaultMaterial = 0;
    SInt64 defaultMaterialPath = 0;
    float bounceThreshold = 2.0f;
    float sleepThreshold = 0.005f;
    float contactOffset = 0.01f;
    SInt32 solverIterations = 6;
    bool queriesHitTriggers = true;
    bool adaptiveForce = false;
    std::vector<UInt32> matrix = std::vector<UInt32>(32, 0xFFFFFFFF);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(gravity, "m_Gravity");
        transfer.Transfer(defaultMaterial, "m_DefaultMaterial");
        transfer.Transfer(bounceThreshold, "m_BounceThreshold");
        transfer.Transfer(sleepThreshold, "m_SleepThreshold");
        transfer.Transfer(contactOffset, "m_DefaultContactOffset");
        transfer.Transfer(solverIterations, "m_SolverIterationCount");
        transfer.Transfer(queriesHitTriggers, version == 1 ? "m_RaycastsHitTriggers" : "m_QueriesHitTriggers");
        transfer.Transfer(adaptiveForce, "m_EnableAdaptiveForce");
        transfer.Align();
        transfer.Transfer(matrix, "m_LayerCollisionMatrix");
    }
};

class PhysicsManager;
class PhysicMaterial;

class PhysicsTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the kit (InitializePhysics); a test may hold a foundation first
    // to make it fail.
    void StartPhysics();
    PhysicsManager& InstallManager();
    // A manager read (safely) from stored settings, then installed.
    PhysicsManager& InstallManager(StoredPhysicsManager stored);

    template<class T>
    T& New()
    {
        T& object = *static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject));
        objects.push_back(object.GetInstanceID());
        return object;
    }

    std::vector<int> objects;
    bool started = false;
};
