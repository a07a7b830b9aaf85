#pragma once
// dtVelocitySampler: picks an avoiding agent's next velocity by scoring
// candidate velocities against the moving agents, obstacles and walls
// around it. Candidates lie in rings around the desired velocity; the best
// one is refined over several levels. All geometry is in the x-z plane;
// heights only decide which obstacles are sliced at the agent's height.
//
// Fixed tables, no allocation; each crowd job uses a sampler of its own.
#include <cstdint>

#include "Runtime/Foundation/Math/Vector3.h"

struct dtVelocitySamplerParams
{
    float velBias = 0.7f;       // share of the desired velocity used as the pattern center
    float weightDesVel = 0.2f;  // weight of the deviation from the desired velocity
    float weightCurVel = 0.1f;  // weight of the deviation from the current velocity
    float weightToi = 2.0f;     // weight of the time-of-impact term
    uint8_t divisions = 7;      // candidates per ring, 1..7 (0 means 1)
    uint8_t rings = 3;          // 1..3 (0 means 1)
    uint8_t depth = 3;          // refinement levels, 0 = no sampling
};

class dtVelocitySampler
{
public:
    enum
    {
        kMaxCircles = 104,
        kMaxWalls = 104,
        kMaxSegments = 104,
    };

    void beginAgent(const float* pos, float radius, float height);
    void addMovingCircle(const float* pos, const float* vel, float otherRadius, float weight);
    void addWall(const float* p, const float* q);
    // The obstacle's slice at the agent's height band.
    void addCapsuleObstacle(const float* center, const Vector3f& halfExtents, const Vector3f& upAxis, const float* vel);
    void addBoxObstacle(const float* center, const Vector3f& halfExtents, const Vector3f& axisX, const Vector3f& axisY,
                        const Vector3f& axisZ, const float* vel);

    // Returns the number of candidates scored; outVel's y is 0.
    int chooseVelocity(const float* vel, const float* dvel, const dtVelocitySamplerParams& params, float vmax,
                       float horizon, float* outVel);
    float scoreCandidate(const float* vcand, const float* vel, const float* dvel) const;

    int circleCount() const { return m_CircleCount; }
    int wallCount() const { return m_WallCount; }
    int segmentCount() const { return m_SegmentCount; }

private:
    struct Circle
    {
        float px, pz, vx, vz, radius, weight;
    };
    struct Wall
    {
        float px, pz, qx, qz, weight;
        uint8_t touching;
    };
    struct Segment
    {
        float px, pz, qx, qz, vx, vz, mx, mz, dx, dz, halfLength, radius, weight;
    };
    void addSegment(float px, float pz, float qx, float qz, const float* vel, float radius);
    void precompute(const dtVelocitySamplerParams& params, float vmax, float horizon);
    // scoreCandidate after the circles, from their smallest time tmin.
    float scoreBeyondCircles(const float* vcand, const float* vel, const float* dvel, float tmin) const;
    struct CircleTerms
    {
        float sx, sz, gap, baseX, baseZ;
    };

    Circle m_Circles[kMaxCircles];
    CircleTerms m_CircleTerms[kMaxCircles];
    Wall m_Walls[kMaxWalls];
    Segment m_Segments[kMaxSegments];
    dtVelocitySamplerParams m_Params;
    float m_Pos[3] = {};
    float m_Radius = 0.0f;
    float m_Height = 0.0f;
    float m_Horizon = 0.0f;
    float m_InvHorizon = 0.0f;
    float m_InvVmax = 0.0f;
    int m_CircleCount = 0;
    int m_WallCount = 0;
    int m_SegmentCount = 0;
};
