/*
 * Each update turns host time into one step of the frame clock, and the fixed clock then catches
 * up in constant steps until another would pass the frame clock. Whichever clock moved last is
 * copied into the active record, so readers of the active time see a snapshot that must be
 * refreshed after a change. Two host-time origins are kept: one shifts with scaling, clamping and
 * pauses, the other changes only on a reset. The process-wide random generator also lives here and
 * is independent of the clocks.
 */
#include "Runtime/Objects/Managers/TimeManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <ctime>

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Platform/PlatformTime.h"

namespace
{
constexpr float kDefaultFixedDeltaTime = 0.02f;   // seconds
constexpr float kDefaultMaximumAllowedTimestep = 1.0f / 3.0f;  // seconds
// The largest time scale kept: a frame then runs at most 100 x 1/3 s of
// fixed steps (1667 at the default step), where a larger or infinite scale
// would run the fixed loop without end.
constexpr float kMaximumTimeScale = 100.0f;
constexpr float kMinimumFrameStep = 0.00001f;     // seconds of real time
constexpr float kSmoothingStep = 0.2f;
constexpr UInt32 kSettingMetaFlag = 0x800;

TimeManager::HostClock gHostClock = GetTimeSinceStartup;

double HostTime()
{
    return gHostClock();
}
} // namespace

TimeManager::TimeManager(MemLabelIdentifier label, int mode) : GlobalGameManager(label, mode)
{
    // The step must be set before ResetTime, which divides by it; a fresh TimeRecord holds 0.
    m_FixedTime.deltaTime = kDefaultFixedDeltaTime;
    m_FixedTime.smoothDeltaTime = kDefaultFixedDeltaTime;
    ResetTime(IsInPlayMode());
}

template<class TransferFunction>
void TimeManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_FixedTime.deltaTime, "Fixed Timestep", kSettingMetaFlag);
    transfer.Transfer(m_MaximumAllowedTimestep, "Maximum Allowed Timestep", kSettingMetaFlag);
    transfer.Transfer(m_TimeScale, "m_TimeScale", kSettingMetaFlag);
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(TimeManager)

void TimeManager::ResetToDefaults()
{
    m_FixedTime.deltaTime = kDefaultFixedDeltaTime;
    m_TimeScale = 1.0f;
    m_MaximumAllowedTimestep = kDefaultMaximumAllowedTimestep;
}

void TimeManager::AwakeAfterLoad(int)
{
    // The step must not be 0 here. CheckConsistency guarantees that by its lower bound of 0.0001.
    m_FixedTime.inverseDeltaTime = 1.0f / m_FixedTime.deltaTime;
    m_FixedTime.smoothDeltaTime = m_FixedTime.deltaTime;
}

void TimeManager::CheckConsistency()
{
    // A stored value that is no number would compare false everywhere: a
    // NaN step or scale runs the fixed loop without end, so it takes its
    // default; a negative scale would run the clocks backwards and stops
    // them instead.
    if (std::isnan(m_FixedTime.deltaTime))
        m_FixedTime.deltaTime = kDefaultFixedDeltaTime;
    if (std::isnan(m_MaximumAllowedTimestep))
        m_MaximumAllowedTimestep = kDefaultMaximumAllowedTimestep;
    m_TimeScale = std::isnan(m_TimeScale) ? 1.0f : std::clamp(m_TimeScale, 0.0f, kMaximumTimeScale);
    m_FixedTime.deltaTime = std::clamp(m_FixedTime.deltaTime, 0.0001f, 10.0f);
    // This follows the clamping of the step because it relies on the result: a step of 0.5 s
    // raises a maximum of 1/3 s to 0.5 s.
    m_MaximumAllowedTimestep = std::max(m_MaximumAllowedTimestep, m_FixedTime.deltaTime);
}

void TimeManager::SetFixedDeltaTime(float seconds)
{
    m_FixedTime.deltaTime = seconds;
    // The check comes first so that the inverse is taken from the clamped step: 0 becomes 0.0001,
    // with an inverse of about 10000.
    CheckConsistency();
    AwakeAfterLoad(0);
}

void TimeManager::ResetTime(bool playing)
{
    // The fixed clock's deltaTime is left out because it is a setting, not a reading, and has to
    // survive the reset.
    for (TimeRecord* clock : {&m_FixedTime, &m_DynamicTime})
    {
        clock->currentTime = 0.0;
        clock->lastTime = 0.0;
        clock->smoothDeltaTime = 0.0f;
        clock->smoothingWeight = 0.0f;
    }
    m_DynamicTime.deltaTime = playing ? kDefaultFixedDeltaTime : 0.0f;
    m_DynamicTime.inverseDeltaTime = playing ? 1.0f / kDefaultFixedDeltaTime : 0.0f;
    m_ActiveTime = m_DynamicTime;
    m_ActiveIsFixed = false;
    m_FixedTime.inverseDeltaTime = 1.0f / m_FixedTime.deltaTime;
    m_FirstFrame = m_FirstFrameAfterPause = m_FirstFixedFrameAfterReset = true;
    m_FrameCount = 0;
    m_ZeroTime = m_RealZeroTime = HostTime();
    m_RealtimeSinceStartup = m_UnscaledDeltaTime = m_LevelLoadOffset = 0.0;
}

// Picks the next frame time; the first matching case wins. At scale 2 and time 10, 0.1 s of real
// time gives 10.2, while 0.5 s is first cut to the default maximum of 1/3 s and gives about 10.67.
double TimeManager::ComputeNextFrameTime(double now, double current) const
{
    // The host time is ignored here, so a long pause or level load does not show up as a jump.
    if (m_FirstFrameAfterPause)
        return current + m_TimeScale * kDefaultFixedDeltaTime;
    const double elapsed = now - m_ZeroTime;
    const double sinceLastUpdate = elapsed - current;
    if (sinceLastUpdate > m_MaximumAllowedTimestep)
        return current + m_MaximumAllowedTimestep * m_TimeScale;
    // A host clock that stands still or steps back still moves time forward by a tiny amount,
    // unless the scale is 0.
    if (sinceLastUpdate < double(kMinimumFrameStep))
        return current + m_TimeScale * kMinimumFrameStep;
    if (std::fabs(m_TimeScale - 1.0f) <= 0.000001f)
        return elapsed;  // real time, kept in double precision
    return current + m_TimeScale * float(sinceLastUpdate);
}

void TimeManager::Update()
{
    ++m_FrameCount;
    const double now = HostTime();
    // The subtraction needs the previous update's value, so it must come before the next line
    // overwrites it.
    m_UnscaledDeltaTime = (now - m_RealZeroTime) - m_RealtimeSinceStartup;
    m_RealtimeSinceStartup = now - m_RealZeroTime;
    if (m_FirstFrame)
    {
        // The frame clock stays put, and m_FirstFrameAfterPause stays set, so the second update
        // makes the nominal step.
        m_FirstFrame = false;
        return;
    }

    const double current = m_DynamicTime.currentTime;
    const double next = ComputeNextFrameTime(now, current);
    m_DynamicTime.lastTime = current;
    m_DynamicTime.currentTime = next;
    m_DynamicTime.deltaTime = float(next - current);
    // A time scale of 0 gives a delta of 0, for which the inverse becomes 1 instead of a division
    // by zero.
    m_DynamicTime.inverseDeltaTime = m_DynamicTime.deltaTime > kMinimumFrameStep ? 1.0f / m_DynamicTime.deltaTime : 1.0f;

    // The weight climbs from 0 towards 1: the first frame gets 0.2 and a share of 1, so its delta
    // is taken whole; the second gets 0.36 and a share of about 0.56; later shares approach 0.2.
    m_DynamicTime.smoothingWeight = m_DynamicTime.smoothingWeight * 0.8f + kSmoothingStep;
    const float share = kSmoothingStep / m_DynamicTime.smoothingWeight;
    m_DynamicTime.smoothDeltaTime = (1.0f - share) * m_DynamicTime.smoothDeltaTime + share * m_DynamicTime.deltaTime;

    m_ActiveTime = m_DynamicTime;
    m_ActiveIsFixed = false;
    // Shifts the origin so that the next update measures only the real time since this one: at
    // host time 50 with a frame time of 10 it becomes 40.
    m_ZeroTime = now - next;
    if (m_FirstFrameAfterPause)
    {
        m_FirstFrameAfterPause = false;
        // With the weight back at 0, the next frame's delta replaces the nominal one in the
        // average.
        m_DynamicTime.smoothingWeight = 0.0f;
    }
}

bool TimeManager::StepFixedTime()
{
    const double next = m_FixedTime.currentTime + m_FixedTime.deltaTime;
    // With a step of 0.02 and the frame clock at 0.05, a fixed clock at 0.02 may go on to 0.04,
    // but 0.06 would overtake, so the loop ends there.
    if (next > m_DynamicTime.currentTime && !m_FirstFixedFrameAfterReset)
    {
        m_ActiveTime = m_DynamicTime;
        m_ActiveIsFixed = false;
        return false;
    }
    m_FixedTime.lastTime = m_FixedTime.currentTime;
    // The first step after a reset runs without advancing, so the fixed loop begins at time 0.
    if (!m_FirstFixedFrameAfterReset)
        m_FixedTime.currentTime = next;
    m_ActiveTime = m_FixedTime;
    m_ActiveIsFixed = true;
    m_FirstFixedFrameAfterReset = false;
    return true;
}

void TimeManager::DidLoadLevel()
{
    // Adding this offset gives the time since the load: loaded at 12, a clock at 15 reads 3.
    m_LevelLoadOffset = -m_DynamicTime.currentTime;
    m_FirstFrame = m_FirstFrameAfterPause = true;
}

double TimeManager::GetRealtime() const
{
    // Reads the host clock at the moment of the call, so it can grow within a frame, unlike
    // GetRealtimeSinceStartup.
    return HostTime() - m_RealZeroTime;
}

void TimeManager::SetFrameTime(double seconds)
{
    m_DynamicTime.currentTime = seconds;
    // The active record is a copy and must follow the change, except during a fixed step, when it
    // mirrors the fixed clock.
    if (!m_ActiveIsFixed)
        m_ActiveTime = m_DynamicTime;
}

void TimeManager::SetHostClock(HostClock clock)
{
    gHostClock = clock ? clock : GetTimeSinceStartup;
}

void TimeManager::RegisterClass()
{
    RegisterClassAfterBase<TimeManager, GlobalGameManager>("TimeManager", false);
}

void GlobalRandomState::Seed(uint32_t seed)
{
    x = seed;
    // The added 1 keeps the state from being all zero, in which xorshift would stay forever: seed
    // 0 gives y = 1.
    y = x * 1812433253u + 1u;
    z = y * 1812433253u + 1u;
    w = z * 1812433253u + 1u;
}

uint32_t GlobalRandomState::NextU32()
{
    // The old x has to be mixed into t before the words move down and overwrite it.
    const uint32_t t = x ^ (x << 11);
    x = y;
    y = z;
    z = w;
    w = w ^ (w >> 19) ^ t ^ (t >> 8);
    return w;
}

float GlobalRandomState::NextFloat()
{
    // The result can be exactly 1, so code that scales it to an index must allow for the upper
    // end.
    return float(NextU32() & 0x007FFFFF) * std::bit_cast<float>(0x34000001u);
}

namespace
{
// Seeded once, while the process starts, from the calendar clock's low 32 bits.
GlobalRandomState gGlobalRandom = [] {
    GlobalRandomState seeded;
    seeded.Seed(uint32_t(std::time(nullptr)));
    return seeded;
}();
} // namespace

GlobalRandomState& GetGlobalRandomState()
{
    return gGlobalRandom;
}
