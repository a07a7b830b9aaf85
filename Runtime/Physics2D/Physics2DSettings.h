#pragma once
// Physics2DSettings: the project-wide 2D physics configuration (manager
// context slot 16, loaded from "mainData"): gravity, solver iteration
// counts, the solver tunables that the world library keeps in globals,
// query options, the collision-callback option, the default 2D material
// and the 2D layer collision matrix. AwakeAfterLoad pushes gravity and
// tunables into the one 2D world; Reset pushes the tunables only.
// Threading: main thread.
#include <vector>

#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Objects/Managers/GameManager.h"
#include "Runtime/Objects/PPtr.h"

class PhysicsMaterial2D;

class Physics2DSettings : public GlobalGameManager
{
public:
    static constexpr int kClassID = 19;
    static constexpr int kLayerCount = 32;

    Physics2DSettings(MemLabelIdentifier label, int mode) : GlobalGameManager(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // Class init: creates the 2D world record and registers its reset
    // after scene loads; cleanup destroys the record.
    static void InitializeClass();
    static void CleanupClass();

    void ResetToDefaults() override;
    void CheckConsistency() override;
    void AwakeAfterLoad(int mode) override;

    // True when layers a and b ignore each other (bit b of entry a clear,
    // used as stored, without mirroring). Layers outside 0..31 log an error
    // and answer false.
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    // Copies the solver tunables into the world library's globals.
    void ApplyTunables() const;
    // Sets the world's gravity; a non-zero gravity wakes sleeping dynamic
    // bodies that feel gravity.
    void ApplyGravity() const;

    Vector2f m_Gravity{0.0f, -9.81f};  // units per second squared
    PPtr<PhysicsMaterial2D> m_DefaultMaterial;
    SInt32 m_VelocityIterations = 8;  // >= 1
    SInt32 m_PositionIterations = 3;  // >= 1
    float m_VelocityThreshold = 1.0f;      // units per second
    float m_MaxLinearCorrection = 0.2f;    // units
    float m_MaxAngularCorrection = 8.0f;   // degrees
    float m_MaxTranslationSpeed = 100.0f;  // units per step
    float m_MaxRotationSpeed = 360.0f;     // degrees per step
    float m_MinPenetrationForPenalty = 0.01f;  // skin radius, [1e-4, 1]
    float m_BaumgarteScale = 0.2f;
    float m_BaumgarteTimeOfImpactScale = 0.75f;
    float m_TimeToSleep = 0.5f;            // seconds
    float m_LinearSleepTolerance = 0.01f;  // units per second
    float m_AngularSleepTolerance = 2.0f;  // degrees per second
    bool m_QueriesHitTriggers = true;
    bool m_QueriesStartInColliders = true;
    bool m_ChangeStopsCallbacks = false;
    std::vector<UInt32> m_LayerCollisionMatrix = std::vector<UInt32>(kLayerCount, 0xFFFFFFFF);
};

// The settings in slot 16; null before the project settings are loaded.
Physics2DSettings* GetPhysics2DSettings();
