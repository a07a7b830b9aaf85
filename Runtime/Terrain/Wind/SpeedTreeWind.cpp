/*
 * Simulates one wind that eases towards a target direction and strength, and turns it into a table
 * of shader vectors. SetTargetVector only opens change windows, which start at the time of the
 * last step; StepTo then moves the current values through them, advances ten oscillation phases
 * and rewrites the table. Strength picks a point in the ten-entry tables of the parameters, so one
 * number drives nearly all motion. AddPhaseIncrements passes the latest phase step on to other
 * records, so it belongs after StepTo.
 */
#include "Runtime/Terrain/Wind/SpeedTreeWind.h"

#include <cmath>

// The array size is fixed by kWindOptionCount, so a missing entry would compile and leave a null
// pointer at the end.
const char* const kSpeedTreeWindOptionNames[kWindOptionCount] = {
    "GLOBAL_WIND",
    "GLOBAL_PRESERVE_SHAPE",
    "BRANCH_SIMPLE_1",
    "BRANCH_DIRECTIONAL_1",
    "BRANCH_DIRECTIONAL_FROND_1",
    "BRANCH_TURBULENCE_1",
    "BRANCH_WHIP_1",
    "BRANCH_OSC_COMPLEX_1",
    "BRANCH_SIMPLE_2",
    "BRANCH_DIRECTIONAL_2",
    "BRANCH_DIRECTIONAL_FROND_2",
    "BRANCH_TURBULENCE_2",
    "BRANCH_WHIP_2",
    "BRANCH_OSC_COMPLEX_2",
    "LEAF_RIPPLE_VERTEX_NORMAL_1",
    "LEAF_RIPPLE_COMPUTED_1",
    "LEAF_TUMBLE_1",
    "LEAF_TWITCH_1",
    "LEAF_OCCLUSION_1",
    "LEAF_RIPPLE_VERTEX_NORMAL_2",
    "LEAF_RIPPLE_COMPUTED_2",
    "LEAF_TUMBLE_2",
    "LEAF_TWITCH_2",
    "LEAF_OCCLUSION_2",
    "FROND_RIPPLE_ONE_SIDED",
    "FROND_RIPPLE_TWO_SIDED",
    "FROND_RIPPLE_ADJUST_LIGHTING",
    "ROLLING",
};

// Vector and component where FillShaderTable writes phase i; for example phase 5 goes to z of the
// first leaf twitch vector. Change both together, or a phase patched in through this list lands on
// another value.
const WindPhaseSlot kWindPhaseSlots[kWindPhaseCount] = {
    {kWindVectorGlobal, 0},      {kWindVectorBranch, 0},      {kWindVectorBranch, 2},
    {kWindVectorLeaf1Ripple, 0}, {kWindVectorLeaf1Tumble, 0}, {kWindVectorLeaf1Twitch, 2},
    {kWindVectorLeaf2Ripple, 0}, {kWindVectorLeaf2Tumble, 0}, {kWindVectorLeaf2Twitch, 2},
    {kWindVectorFrondRipple, 0},
};

namespace SpeedTreeWindMath
{
float Clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }
float Smooth(float u) { return u * u * (3.0f - 2.0f * u); }
// Average of the straight line and the smooth step: 0.25 gives 0.203. Unlike the pure smooth step
// it starts and ends at half speed instead of at rest.
float HalfSmooth(float u) { return 0.5f * u + 0.5f * Smooth(u); }

Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0.0f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}

// Progress through a change window; `same` when the window is empty.
float Progress(double time, double start, double end, float same)
{
    if (start == end)
        return same;
    // The subtraction stays in double, so small steps survive at large times; times outside the
    // window clamp to its ends.
    return Clamp01(static_cast<float>((time - start) / (end - start)));
}

// A table of ten sampled at strength A (A already in [0, 1]).
struct BucketSample
{
    int lo, hi;
    float f;
    explicit BucketSample(float a)
    {
        // Strength 0.5 gives 4.5: entries 4 and 5, half each. Strength 1 gives n = 9, which must
        // take the last entry alone, since hi would otherwise be 10, past the table.
        const int n = static_cast<int>(9.0f * a);
        if (n > 8)
            lo = hi = 9, f = 0.0f;
        else if (n < 0)
            lo = hi = 0, f = 0.0f;
        else
            lo = n, hi = n + 1, f = 9.0f * a - static_cast<float>(n);
    }
    float operator()(const float (&table)[kWindBucketCount]) const { return (1.0f - f) * table[lo] + f * table[hi]; }
};

// 10 * sharpness / rate, or 0 for a rate too small to divide by.
float TwitchFrequency(float sharpness, float rate)
{
    constexpr float kSmallestRate = 1.1920929e-7f; // 2^-23
    return rate < kSmallestRate ? 0.0f : 10.0f * sharpness / rate;
}
} // namespace SpeedTreeWindMath

using namespace SpeedTreeWindMath;

// Direction and strength have separate windows, and an unchanged target restarts neither. A new
// target in mid-change starts from the current eased value, so nothing jumps.
void SpeedTreeWind::SetTargetVector(const Vector4f& target)
{
    const Vector3f direction(target.x, target.y, target.z);
    if (direction.x != m_TargetDirection.x || direction.y != m_TargetDirection.y ||
        direction.z != m_TargetDirection.z)
    {
        m_DirectionAtChangeStart = m_CurrentDirection;
        m_DirectionChangeStart = m_LastStepTime;
        // Halfway heading for EasedDirection. Exact opposites average to zero, so the heading then
        // flips at the midpoint instead of turning.
        m_MidDirection = NormalizeOrZero((m_CurrentDirection + direction) * 0.5f);
        // Larger turns take longer. For unit directions and a response of 2, the duration is 1 for
        // nearly no turn, 1.5 for a right angle and 2 for a reversal.
        const float k = (Dot(m_CurrentDirection, direction) + 1.0f) * 0.5f;
        const float response = m_Record.params.directionResponse;
        const float duration = response * (1.0f - k) + 0.5f * response * k;
        m_DirectionChangeEnd = m_DirectionChangeStart + duration;
        m_TargetDirection = direction;
    }
    if (target.w != m_TargetStrength)
    {
        m_StrengthChangeStart = m_LastStepTime;
        const float delta = std::fabs(target.w - m_CurrentStrength);
        const float response = m_Record.params.strengthResponse;
        // Same idea for strength: with a response of 2, going from 0.2 to 0.6 takes 0.8 + 0.6 =
        // 1.4.
        const float duration = response * delta + 0.5f * response * (1.0f - delta);
        m_StrengthChangeEnd = m_StrengthChangeStart + duration;
        m_StrengthAtChangeStart = m_CurrentStrength;
        m_TargetStrength = target.w;
    }
}

bool SpeedTreeWind::IsInTransition() const
{
    return m_CurrentDirection.x != m_TargetDirection.x || m_CurrentDirection.y != m_TargetDirection.y ||
           m_CurrentDirection.z != m_TargetDirection.z || m_CurrentStrength != m_TargetStrength;
}

// Blends in two legs, start to middle and middle to target, each covering half of the eased
// progress. A blend of unit vectors is shorter than 1, hence the normalization at the end. An
// empty window yields the target.
Vector3f SpeedTreeWind::EasedDirection(double time) const
{
    const float h = HalfSmooth(Progress(time, m_DirectionChangeStart, m_DirectionChangeEnd, 1.0f));
    Vector3f direction;
    if (h < 0.5f)
    {
        const float v = 2.0f * h;
        direction = m_DirectionAtChangeStart * (1.0f - v) + m_MidDirection * v;
    }
    else
    {
        const float v = 2.0f * (h - 0.5f);
        direction = m_MidDirection * (1.0f - v) + m_TargetDirection * v;
    }
    return NormalizeOrZero(direction);
}

float SpeedTreeWind::EasedStrength(double time) const
{
    // An empty window has ended: the strength is the target (as for direction).
    const float c = Smooth(Progress(time, m_StrengthChangeStart, m_StrengthChangeEnd, 1.0f));
    return m_TargetStrength * c + m_StrengthAtChangeStart * (1.0f - c);
}

void SpeedTreeWind::StepTo(bool enabled, double time)
{
    // -1 marks that no step has been made, so the first one advances the phases by 0 instead of by
    // the whole clock time.
    const double dt = m_LastStepTime == -1.0 ? 0.0 : time - m_LastStepTime;
    // Also updated while disabled, so the phases do not leap over the idle time when the wind
    // returns.
    m_LastStepTime = time;
    if (!enabled)
    {
        WriteIdleTable();
        return;
    }
    m_CurrentDirection = EasedDirection(time);
    m_CurrentStrength = EasedStrength(time);
    // The tables cover strengths 0 to 1 only; m_CurrentStrength itself keeps its unclamped value
    // for later easing.
    const float strength = Clamp01(m_CurrentStrength);
    const BucketSample sample(strength);
    float rates[kWindPhaseCount];
    for (int i = 0; i < kWindPhaseCount; ++i)
    {
        rates[i] = sample(m_Record.params.oscillation[i]);
        m_PhaseIncrements[i] = static_cast<float>(dt * static_cast<double>(rates[i]));
        // Phases accumulate instead of being time * rate: at time 100, a rate rising from 1 to 1.1
        // would otherwise shift the phase by 10 at once.
        m_Phases[i] += m_PhaseIncrements[i];
    }
    FillShaderTable(strength, rates);
}

// A point away from the branch anchor along the raised wind direction. Direction (1, 0, 0) with
// offset 1 becomes (0.707, 0.707, 0); branch length 4 and scale 5 then put the point 20 units out.
Vector3f SpeedTreeWind::ComputeAnchor() const
{
    const SpeedTreeWindParams& params = m_Record.params;
    const Vector3f raised(m_CurrentDirection.x, m_CurrentDirection.y + params.anchorOffset, m_CurrentDirection.z);
    const Vector3f base(m_Record.branchWindAnchor[0], m_Record.branchWindAnchor[1], m_Record.branchWindAnchor[2]);
    return base + NormalizeOrZero(raised) * (m_Record.maxBranchLevel1Length * params.anchorDistanceScale);
}

// Every record gets the same increments, so records that started at different phases keep their
// differences.
void SpeedTreeWind::AddPhaseIncrements(WindPhaseRecord& record) const
{
    for (int i = 0; i < kWindPhaseCount; ++i)
        record.phases[i] += m_PhaseIncrements[i];
}

void SpeedTreeWind::WriteIdleTable()
{
    // Saved before the loop clears it, because the anchor's length is the one value that outlives
    // the idle reset.
    const float anchorLength = m_ShaderTable[kWindVectorBranchAnchor].w;
    for (Vector4f& vector : m_ShaderTable)
        vector = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    m_ShaderTable[kWindVectorBranchAnchor].w = anchorLength;
    m_ShaderTable[kWindVector] = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
    // The ones here and below sit where FillShaderTable puts the inverse height, height exponent,
    // leeward and lighting scalars. m_Phases is untouched, so motion resumes where it stopped.
    m_ShaderTable[kWindVectorGlobal] = Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    m_ShaderTable[kWindVectorLeaf1Ripple] = Vector4f(0.0f, 0.0f, 1.0f, 0.0f);
    m_ShaderTable[kWindVectorLeaf2Ripple] = Vector4f(0.0f, 0.0f, 1.0f, 0.0f);
    m_ShaderTable[kWindVectorFrondRipple] = Vector4f(0.0f, 0.0f, 0.0f, 1.0f);
}

void SpeedTreeWind::FillShaderTable(float a, const float rates[kWindPhaseCount])
{
    const SpeedTreeWindParams& p = m_Record.params;
    const SpeedTreeBranchWindLevel& b1 = p.branchLevel1;
    const SpeedTreeBranchWindLevel& b2 = p.branchLevel2;
    const SpeedTreeWindGroup& l1 = p.leafGroup1;
    const SpeedTreeWindGroup& l2 = p.leafGroup2;
    const BucketSample s(a);
    const float* phase = m_Phases;
    Vector4f* t = m_ShaderTable;

    t[kWindVector] = Vector4f(m_CurrentDirection.x, m_CurrentDirection.y, m_CurrentDirection.z, a);
    // A height of 0 counts as 1, which avoids an infinite factor.
    const float inverseHeight = p.globalHeight == 0.0f ? 1.0f : 1.0f / p.globalHeight;
    t[kWindVectorGlobal] = Vector4f(phase[0], s(p.globalDistance), inverseHeight, p.globalHeightExponent);
    t[kWindVectorBranch] = Vector4f(phase[1], s(b1.distance), phase[2], s(b2.distance));
    t[kWindVectorBranchTwitch] = Vector4f(b1.twitch, b1.twitchFreqScale, b2.twitch, b2.twitchFreqScale);
    t[kWindVectorBranchWhip] = Vector4f(s(b1.whip), s(b2.whip), 0.0f, 0.0f);

    const Vector3f anchor = ComputeAnchor();
    const float anchorLength = Magnitude(anchor);
    // Split into unit direction in xyz and length in w; a zero anchor gives all zeros instead of a
    // division by 0.
    t[kWindVectorBranchAnchor] = anchorLength > 0.0f ? Vector4f(anchor.x / anchorLength, anchor.y / anchorLength,
                                                                anchor.z / anchorLength, anchorLength)
                                                     : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);

    const bool* options = m_Record.options;
    const float length = m_Record.maxBranchLevel1Length;
    // The directional option makes adherence grow with branch length: a sampled 0.1 with length 4
    // becomes 0.4, without the option it stays 0.1.
    const float adherence1 = s(b1.directionAdherence) * (options[kWindBranchDirectional1] ? length : 1.0f);
    const float adherence2 = s(b2.directionAdherence) * (options[kWindBranchDirectional2] ? length : 1.0f);
    t[kWindVectorBranchAdherences] = Vector4f(s(p.globalDirectionAdherence), adherence1, adherence2, 0.0f);
    t[kWindVectorTurbulences] = Vector4f(b1.turbulence, b2.turbulence, 0.0f, 0.0f);

    t[kWindVectorLeaf1Ripple] = Vector4f(phase[3], s(l1.rippleDistance), l1.leewardScalar, 0.0f);
    t[kWindVectorLeaf1Tumble] = Vector4f(phase[4], s(l1.tumbleFlip), s(l1.tumbleTwist), s(l1.tumbleDirectionAdherence));
    // Uses the rate of oscillation 5 as well as its phase: sharpness 2 at rate 4 gives frequency
    // 5. The second leaf group does the same with index 8.
    t[kWindVectorLeaf1Twitch] =
        Vector4f(s(l1.twitchThrow), TwitchFrequency(l1.twitchSharpness, rates[5]), phase[5], 0.0f);
    t[kWindVectorLeaf2Ripple] = Vector4f(phase[6], s(l2.rippleDistance), l2.leewardScalar, 0.0f);
    t[kWindVectorLeaf2Tumble] = Vector4f(phase[7], s(l2.tumbleFlip), s(l2.tumbleTwist), s(l2.tumbleDirectionAdherence));
    t[kWindVectorLeaf2Twitch] =
        Vector4f(s(l2.twitchThrow), TwitchFrequency(l2.twitchSharpness, rates[8]), phase[8], 0.0f);
    t[kWindVectorFrondRipple] =
        Vector4f(phase[9], s(p.frondRippleDistance), p.frondRippleTile, p.frondRippleLightingScalar);
}
