#pragma once
// TimeManager: the engine clocks that the frame loop advances and that
// delayed calls and scripts read: the frame clock, the fixed-step clock and
// the frame count. Time as scripts see it is the fixed-step time inside a
// fixed step and the frame time elsewhere.
// Threading: main thread only.

#include "Runtime/Objects/Managers/GameManager.h"

class TimeManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = 5;

    TimeManager(MemLabelIdentifier label, int mode) : GlobalGameManager(label, mode) {}
    int GetClassID() const override { return kClassID; }

    double GetFrameTime() const { return m_FrameTime; }          // seconds
    double GetFixedTime() const { return m_FixedTime; }          // seconds
    double GetCurTime() const { return m_InsideFixedStep ? m_FixedTime : m_FrameTime; }
    int GetFrameCount() const { return m_FrameCount; }
    bool IsInsideFixedStep() const { return m_InsideFixedStep; }

    // Driven by the frame loop.
    void SetFrameTime(double seconds) { m_FrameTime = seconds; }
    void SetFixedTime(double seconds) { m_FixedTime = seconds; }
    void SetFrameCount(int frame) { m_FrameCount = frame; }
    void SetInsideFixedStep(bool inside) { m_InsideFixedStep = inside; }

    static void RegisterClass();

private:
    double m_FrameTime = 0.0;
    double m_FixedTime = 0.0;
    int m_FrameCount = 0;
    bool m_InsideFixedStep = false;
};

// The manager of context slot 7 (null before it is loaded).
TimeManager* GetTimeManagerPtr();
