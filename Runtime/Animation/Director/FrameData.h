#pragma once
// The frame clock of one playable graph, kept in the graph's state and
// handed to every PrepareFrame and ProcessFrame of the graph's nodes; and
// the value a script method receives for it.
//
// Threading: advanced by the director's clock jobs (one graph per job) and
// read by the walks of the graph; never by two at once.
#include <cstdint>

#include "Runtime/Foundation/Types/ScriptingTypes.h"

struct FrameData
{
    enum Flags : uint32_t
    {
        kTopologyChanged = 1,  // the graph's topology changed this frame
    };

    uint32_t frameID = 0;         // +1 at each advance of the clock (wraps)
    double time = 0.0;            // seconds
    double lastTime = 0.0;        // the time before the last advance
    float timeScale = 0.0f;       // the engine's time scale at the last advance
    uint8_t jobSafe = 1;          // every node reached at bind time may prepare in a job
    uint32_t flags = 0;           // Flags; cleared at each advance
    ScriptingObjectPtr playerData = nullptr;  // the object given when the graph was played
};

// The managed FrameData: four 8-byte words copied from the clock (frame ID,
// time, last time, time scale), every byte the clock does not fill zero.
struct ManagedFrameData
{
    uint32_t frameID;
    uint32_t padding0;
    double time;
    double lastTime;
    float timeScale;
    uint32_t padding1;
};
static_assert(sizeof(ManagedFrameData) == 32);

ManagedFrameData ToManagedFrameData(const FrameData& frame);
