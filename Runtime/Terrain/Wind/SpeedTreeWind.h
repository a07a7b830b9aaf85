#pragma once
// SpeedTreeWind: the wind of one tree model. Its stored part is a 1376-byte
// block of tuning values (response times, oscillation rates per strength
// bucket, distance and adherence tables per branch level and leaf group,
// frond ripple values, branch anchors and 28 option flags); the runtime state
// after it eases the current wind toward a target direction and strength,
// accumulates ten oscillation phases and publishes fifteen four-float vectors
// (the shader table) for the tree shaders. The wind knows nothing of trees,
// zones or renderers: the wind manager sets the target and the time.
//
// Tables of ten are indexed by the strength bucket: a strength A in [0, 1]
// samples between entries floor(9A) and floor(9A) + 1. The records' Transfer
// templates are defined with the asset's transfers (SpeedTreeWindAsset.cpp).
//
// Threading: main thread (a read may fill the stored part on the loading
// thread before the asset is published). Ownership: held by value by its
// asset, or by a local-wind block of the wind manager.
#include <cstdint>

#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Math/Vector4.h"

constexpr int kWindBucketCount = 10;
constexpr int kWindPhaseCount = 10;
constexpr int kWindShaderVectorCount = 15;
constexpr int kWindOptionCount = 28;

// The option flags in stored order; the simulation reads only the two
// directional-branch ones, the rest travel with the record.
enum SpeedTreeWindOption
{
    kWindGlobal,
    kWindGlobalPreserveShape,
    kWindBranchSimple1,
    kWindBranchDirectional1,
    kWindBranchDirectionalFrond1,
    kWindBranchTurbulence1,
    kWindBranchWhip1,
    kWindBranchOscComplex1,
    kWindBranchSimple2,
    kWindBranchDirectional2,
    kWindBranchDirectionalFrond2,
    kWindBranchTurbulence2,
    kWindBranchWhip2,
    kWindBranchOscComplex2,
    kWindLeafRippleVertexNormal1,
    kWindLeafRippleComputed1,
    kWindLeafTumble1,
    kWindLeafTwitch1,
    kWindLeafOcclusion1,
    kWindLeafRippleVertexNormal2,
    kWindLeafRippleComputed2,
    kWindLeafTumble2,
    kWindLeafTwitch2,
    kWindLeafOcclusion2,
    kWindFrondRippleOneSided,
    kWindFrondRippleTwoSided,
    kWindFrondRippleAdjustLighting,
    kWindRolling,
};

// The stored names of the option flags, in stored order.
extern const char* const kSpeedTreeWindOptionNames[kWindOptionCount];

// One branch level (132 bytes).
struct SpeedTreeBranchWindLevel
{
    float distance[kWindBucketCount] = {};
    float directionAdherence[kWindBucketCount] = {};
    float whip[kWindBucketCount] = {};
    float turbulence = 0.3f;
    float twitch = 0.75f;
    float twitchFreqScale = 0.3f;

    static const char* GetTypeString() { return "SBranchWindLevel"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// One leaf group (224 bytes). The roll fields are stored only.
struct SpeedTreeWindGroup
{
    float rippleDistance[kWindBucketCount] = {};
    float tumbleFlip[kWindBucketCount] = {};
    float tumbleTwist[kWindBucketCount] = {};
    float tumbleDirectionAdherence[kWindBucketCount] = {};
    float twitchThrow[kWindBucketCount] = {};
    float twitchSharpness = 20.0f;
    float rollMaxScale = 1.0f;
    float rollMinScale = 1.0f;
    float rollSpeed = 0.3f;
    float rollSeparation = 0.005f;
    float leewardScalar = 1.0f;

    static const char* GetTypeString() { return "SWindGroup"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The tuning block (1332 bytes). Rolling and gust values are stored only.
struct SpeedTreeWindParams
{
    float strengthResponse = 5.0f;   // seconds for a full strength change
    float directionResponse = 2.5f;  // seconds for a full reversal
    float anchorOffset = 0.0f;
    float anchorDistanceScale = 1.0f;
    float oscillation[kWindPhaseCount][kWindBucketCount] = {}; // rate per channel and bucket
    float globalHeight = 50.0f;
    float globalHeightExponent = 2.0f;
    float globalDistance[kWindBucketCount] = {};
    float globalDirectionAdherence[kWindBucketCount] = {};
    SpeedTreeBranchWindLevel branchLevel1;
    SpeedTreeBranchWindLevel branchLevel2;
    SpeedTreeWindGroup leafGroup1;
    SpeedTreeWindGroup leafGroup2;
    float frondRippleDistance[kWindBucketCount] = {};
    float frondRippleTile = 10.0f;
    float frondRippleLightingScalar = 1.0f;
    float rollingNoiseSize = 0.005f;
    float rollingNoiseTwist = 9.0f;
    float rollingNoiseTurbulence = 32.0f;
    float rollingNoisePeriod = 0.4f;
    float rollingNoiseSpeed = 0.05f;
    float rollingBranchFieldMin = 0.5f;
    float rollingBranchLightingAdjust = 0.5f;
    float rollingBranchVerticalOffset = -0.5f;
    float rollingLeafRippleMin = 0.5f;
    float rollingLeafTumbleMin = 0.5f;
    float gustFrequency = 0.0f;
    float gustStrengthMin = 0.5f;
    float gustStrengthMax = 1.0f;
    float gustDurationMin = 1.0f;
    float gustDurationMax = 4.0f;
    float gustRiseScalar = 1.0f;
    float gustFallScalar = 1.0f;

    static const char* GetTypeString() { return "SParams"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The stored part of a wind (1376 bytes, no padding).
struct SpeedTreeWindRecord
{
    SpeedTreeWindParams params;
    float branchWindAnchor[3] = {};
    float maxBranchLevel1Length = 0.0f;
    bool options[kWindOptionCount] = {};
};
static_assert(sizeof(SpeedTreeWindParams) == 1332);
static_assert(sizeof(SpeedTreeWindRecord) == 1376);

// A renderer's own phases: the manager time of their last advance, then ten phases.
struct WindPhaseRecord
{
    float time = 0.0f;
    float phases[kWindPhaseCount] = {};
};
static_assert(sizeof(WindPhaseRecord) == 11 * sizeof(float));

// The shader-table vectors and the places of the ten phases in it.
enum SpeedTreeWindVector
{
    kWindVector,
    kWindVectorGlobal,
    kWindVectorBranch,
    kWindVectorBranchTwitch,
    kWindVectorBranchWhip,
    kWindVectorBranchAnchor,
    kWindVectorBranchAdherences,
    kWindVectorTurbulences,
    kWindVectorLeaf1Ripple,
    kWindVectorLeaf1Tumble,
    kWindVectorLeaf1Twitch,
    kWindVectorLeaf2Ripple,
    kWindVectorLeaf2Tumble,
    kWindVectorLeaf2Twitch,
    kWindVectorFrondRipple,
};
struct WindPhaseSlot
{
    int vector;
    int component; // 0 x .. 3 w
};
extern const WindPhaseSlot kWindPhaseSlots[kWindPhaseCount];

class SpeedTreeWind
{
public:
    SpeedTreeWind() = default;

    SpeedTreeWindRecord& GetRecord() { return m_Record; }
    const SpeedTreeWindRecord& GetRecord() const { return m_Record; }
    SpeedTreeWindParams& GetParams() { return m_Record.params; }

    // Direction (unit, x y z) and strength (w). Starts a direction and/or a
    // strength change from the last step time; equal targets change nothing.
    void SetTargetVector(const Vector4f& target);
    // Advances to `time` (seconds); disabled, only the time is taken and the
    // shader table goes to its idle values.
    void StepTo(bool enabled, double time);
    // Takes the time without stepping, so the next step leaves the span out.
    void SkipTo(double time) { m_LastStepTime = time; }
    // Exact comparison of current and target direction and strength.
    bool IsInTransition() const;
    Vector3f ComputeAnchor() const;
    const Vector4f* GetShaderTable() const { return m_ShaderTable; }
    void CopyParameters(const SpeedTreeWind& source) { m_Record = source.m_Record; }
    // Adds what the last step added to the wind's phases to the record's.
    void AddPhaseIncrements(WindPhaseRecord& record) const;

    // Runtime state, read by the manager and by tests.
    float GetCurrentStrength() const { return m_CurrentStrength; }
    const Vector3f& GetCurrentDirection() const { return m_CurrentDirection; }
    float GetTargetStrength() const { return m_TargetStrength; }
    const Vector3f& GetTargetDirection() const { return m_TargetDirection; }
    double GetLastStepTime() const { return m_LastStepTime; }
    const float* GetPhases() const { return m_Phases; }
    const float* GetPhaseIncrements() const { return m_PhaseIncrements; }

    static const char* GetTypeString() { return "SpeedTreeWind"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void WriteIdleTable();
    void FillShaderTable(float strength, const float rates[kWindPhaseCount]);
    Vector3f EasedDirection(double time) const;
    float EasedStrength(double time) const;

    SpeedTreeWindRecord m_Record;

    float m_CurrentStrength = 0.0f;
    Vector3f m_CurrentDirection{1.0f, 0.0f, 0.0f};
    double m_LastStepTime = -1.0; // seconds; -1: never stepped
    float m_TargetStrength = 0.0f;
    double m_StrengthChangeStart = 0.0, m_StrengthChangeEnd = 0.0;
    float m_StrengthAtChangeStart = 0.0f;
    Vector3f m_TargetDirection{1.0f, 0.0f, 0.0f};
    Vector3f m_MidDirection{1.0f, 0.0f, 0.0f}; // normalised halfway direction of the running change
    double m_DirectionChangeStart = 0.0, m_DirectionChangeEnd = 0.0;
    Vector3f m_DirectionAtChangeStart{1.0f, 0.0f, 0.0f};
    float m_PhaseIncrements[kWindPhaseCount] = {};
    float m_Phases[kWindPhaseCount] = {};
    Vector4f m_ShaderTable[kWindShaderVectorCount] = {};
};
