#pragma once
// TimeManager: the player's clocks. The frame clock advances once per frame
// by the real elapsed time (scaled by the time scale and clamped); the fixed
// clock advances in constant steps and drives the fixed-update loop without
// ever overtaking the frame clock; the active clock is the fixed clock while
// a fixed step runs and the frame clock otherwise, and it is what everything
// that asks for "the time" reads. Real time is measured from the last reset,
// and a frame counter counts updates.
//
// The frame loop calls Update once per frame and StepFixedTime until it
// answers false. The first update after ResetTime keeps time at 0 (and the
// first frame then runs one fixed step at 0); the first update after a pause
// change advances by exactly timeScale x 0.02 s.
//
// Stored fields: "Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale".
// Host time comes from GetTimeSinceStartup; tests may install their own clock.
// Threading: main thread only; workers get copies of the values they need.

#include <cstdint>

#include "Runtime/Objects/Managers/GameManager.h"
#include "Runtime/Objects/Managers/ManagerContext.h"

// One clock: its time now and at its previous step, in seconds.
struct TimeRecord
{
    double currentTime = 0.0;
    double lastTime = 0.0;
    float deltaTime = 0.0f;        // currentTime - lastTime
    float smoothDeltaTime = 0.0f;  // running average of deltaTime
    float smoothingWeight = 0.0f;  // weight of that average
    float inverseDeltaTime = 0.0f;
};

class TimeManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = 5;

    TimeManager(MemLabelIdentifier label, int mode);
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS

    // Fixed step 0.02 s, time scale 1, at most 1/3 s of frame time per update.
    void ResetToDefaults() override;
    void AwakeAfterLoad(int mode) override;
    // Fixed step within [0.0001, 10] s; the largest step not below it.
    void CheckConsistency() override;

    // All clocks back to 0; with `playing` the frame clock starts with a
    // 0.02 s delta. Real time restarts from the host time now.
    void ResetTime(bool playing);
    // Once per frame: counts the frame and advances the frame clock.
    virtual void Update();
    // True when one more fixed step is due; the fixed clock has then
    // advanced and is the active clock. False makes the frame clock active.
    bool StepFixedTime();
    // The scene loader: a level was loaded; its time starts now.
    void DidLoadLevel();
    // The pause state changed: the next update advances by one nominal frame.
    void SetFirstFrameAfterPause() { m_FirstFrameAfterPause = true; }
    // Host seconds since the last reset.
    double GetRealtime() const;

    const TimeRecord& GetFixedTimeRecord() const { return m_FixedTime; }
    const TimeRecord& GetDynamicTimeRecord() const { return m_DynamicTime; }
    const TimeRecord& GetActiveTimeRecord() const { return m_ActiveTime; }
    double GetFrameTime() const { return m_DynamicTime.currentTime; }  // seconds
    double GetFixedTime() const { return m_FixedTime.currentTime; }    // seconds
    double GetCurTime() const { return m_ActiveTime.currentTime; }     // the active clock, seconds
    float GetDeltaTime() const { return m_ActiveTime.deltaTime; }
    double GetTimeSinceLevelLoad() const { return m_ActiveTime.currentTime + m_LevelLoadOffset; }
    double GetRealtimeSinceStartup() const { return m_RealtimeSinceStartup; }  // at the last update
    double GetUnscaledDeltaTime() const { return m_UnscaledDeltaTime; }
    int GetFrameCount() const { return m_FrameCount; }
    bool IsInsideFixedStep() const { return m_ActiveIsFixed; }

    float GetFixedDeltaTime() const { return m_FixedTime.deltaTime; }
    void SetFixedDeltaTime(float seconds);
    float GetTimeScale() const { return m_TimeScale; }
    void SetTimeScale(float scale) { m_TimeScale = scale; }
    float GetMaximumAllowedTimestep() const { return m_MaximumAllowedTimestep; }
    void SetMaximumAllowedTimestep(float seconds) { m_MaximumAllowedTimestep = seconds; }
    // Frames per second implied by vertical sync (0 without it, -1 until the
    // frame-rate limit first runs).
    int GetVSyncFrameRate() const { return m_VSyncFrameRate; }
    void SetVSyncFrameRate(int framesPerSecond) { m_VSyncFrameRate = framesPerSecond; }

    // Direct settings of the frame and fixed clocks and the frame count, for
    // tests of code that reads them.
    void SetFrameTime(double seconds);
    void SetFixedTime(double seconds) { m_FixedTime.currentTime = seconds; }
    void SetFrameCount(int frame) { m_FrameCount = frame; }

    // The host clock (seconds); null restores GetTimeSinceStartup.
    typedef double (*HostClock)();
    static void SetHostClock(HostClock clock);

    static void RegisterClass();

private:
    double ComputeNextFrameTime(double now, double current) const;

    TimeRecord m_FixedTime;
    TimeRecord m_DynamicTime;
    TimeRecord m_ActiveTime;
    bool m_FirstFrame = true;
    bool m_FirstFrameAfterPause = true;
    bool m_FirstFixedFrameAfterReset = true;
    bool m_ActiveIsFixed = false;
    int m_FrameCount = 0;
    double m_ZeroTime = 0.0;              // host time at which the frame clock reads 0
    double m_RealZeroTime = 0.0;          // host time of the last reset
    double m_LevelLoadOffset = 0.0;       // minus the frame clock at the last level load
    double m_RealtimeSinceStartup = 0.0;  // real seconds at the last update
    double m_UnscaledDeltaTime = 0.0;     // real seconds between the last two updates
    float m_TimeScale = 1.0f;                      // 0 to 100 once checked
    float m_MaximumAllowedTimestep = 1.0f / 3.0f;  // seconds
    int m_VSyncFrameRate = -1;
};

// The manager of context slot 7 (null before it is loaded or once deleted).
// Inline: read on every delayed call's scheduling.
inline TimeManager* GetTimeManagerPtr()
{
    return static_cast<TimeManager*>(GetManagerContext().GetManager(kTimeManagerSlot));
}

// The process-wide random state scripts draw from: xorshift128, seeded once
// at process start from the calendar clock (processes started within the
// same second draw the same sequence).
struct GlobalRandomState
{
    uint32_t x, y, z, w;

    // x = seed, then each word = previous x 1812433253 + 1.
    void Seed(uint32_t seed);
    // One xorshift128 step; answers the new w.
    uint32_t NextU32();
    // The low 23 bits of the next word times the float with bits 0x34000001
    // (nearest to 1/8388607): a float in [0, 1], both ends included.
    float NextFloat();
};
GlobalRandomState& GetGlobalRandomState();
