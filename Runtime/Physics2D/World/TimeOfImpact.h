#pragma once
// The earliest time within a step at which two moving shape children come
// within a target distance of each other: conservative advancement driven by
// a separating axis, with a root finder that alternates bisection and
// secant steps.

#include "Runtime/Physics2D/World/Distance.h"

struct b2TOIInput
{
    b2DistanceProxy proxyA;
    b2DistanceProxy proxyB;
    b2Sweep sweepA;
    b2Sweep sweepB;
    float tMax; // fraction of the step, the end of the sweeps' interval
};

struct b2TOIOutput
{
    enum State
    {
        e_unknown = 0,
        e_failed = 1,
        e_overlapped = 2,
        e_touching = 3,
        e_separated = 4
    };

    State state;
    float t;
};

void b2TimeOfImpact(b2TOIOutput* output, const b2TOIInput* input);
