#pragma once
// What one solve (a world step or a time-of-impact sub-step) works with:
// its time step and the island's solver arrays of positions and velocities.

#include "Runtime/Physics2D/World/Math.h"

struct b2TimeStep
{
    float dt;      // seconds
    float inv_dt;  // 1 / dt, or 0 when dt is 0
    float dtRatio; // previous inverse dt x dt: scales the warm-start impulses
    int velocityIterations;
    int positionIterations;
    bool warmStarting;
};

// A body's centre of mass and angle in a solve.
struct b2Position
{
    b2Vec2 c;
    float a;
};

// A body's linear and angular velocity in a solve.
struct b2Velocity
{
    b2Vec2 v;
    float w;
};
