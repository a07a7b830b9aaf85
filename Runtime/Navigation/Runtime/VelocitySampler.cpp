/*
 * Chooses an agent's velocity in the x-z plane by scoring sample velocities and narrowing in on
 * the best. beginAgent must come first, because the add methods use its position, radius and
 * height to store what the agent could hit as circles, walls and segments in fixed arrays.
 * chooseVelocity then prepares the shared terms, lays out a pattern of candidates and scores each
 * by its earliest contact time and its distance from the desired and current velocities. The
 * lowest penalty wins and becomes the centre of the next, smaller pattern.
 */
#include "Runtime/Navigation/Runtime/VelocitySampler.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "Runtime/Navigation/Runtime/NavGeometry.h"
#include "Runtime/Navigation/Runtime/ObstacleShapes.h"

namespace
{
// Time until a relative motion rel from the origin reaches a circle of
// `radius` at offset s; false when it never does. Overlapping circles get a
// positive pseudo time that shrinks as they separate.
// c is CircleGap of the offset and radius; it does not depend on the
// candidate, so the sampler works it out once per agent.
float CircleGap(float sx, float sz, float radius) { return sx * sx + sz * sz - radius * radius; }

// Solves |s - t rel| = radius, which is a t^2 - 2 b t + c = 0, for its two roots. With s = (5, 0),
// radius 1 and rel = (2, 0): c = 24, a = 4, b = 10, disc = 4, so contact starts at t = 2 and ends
// at t2 = 3. A circle already passed gives a negative t and still returns true, so callers test
// the sign.
bool CircleContactTime(float sx, float sz, float c, float relx, float relz, float& t)
{
    const float a = relx * relx + relz * relz;
    // Below a relative speed of 0.01 there is no meaningful contact, and dividing by a would blow
    // up.
    if (a < 0.0001f)
        return false;
    const float b = sx * relx + sz * relz;
    const float disc = b * b - a * c;
    if (disc < 0.0f)
        return false;
    const float root = std::sqrt(disc);
    t = (b - root) / a;
    const float t2 = (b + root) / a;
    // One root on each side of zero means overlap now. With s = (1, 0) and radius 2, moving
    // towards the centre at speed 1 gives roots -1 and 3 and a time of 0.67, while moving away
    // gives -3 and 1 and a time of 6, so leaving scores better.
    if (t < 0.0f && t2 > 0.0f)
        t = -2.0f * t / t2;
    return true;
}

// Entry and exit times of x + t v into [-extent, extent]; false when the
// component is too small to constrain.
bool SlabTimes(float x, float v, float extent, float& entry, float& exit)
{
    if (std::fabs(v) <= 0.000001f)
        return false;
    const float t0 = (-extent - x) / v, t1 = (extent - x) / v;
    // A negative v reaches the far side first, hence the min and max.
    entry = std::min(t0, t1);
    exit = std::max(t0, t1);
    return true;
}
}  // namespace

void dtVelocitySampler::beginAgent(const float* pos, float radius, float height)
{
    std::memcpy(m_Pos, pos, sizeof(m_Pos));
    m_Radius = radius;
    m_Height = height;
    // Only the counts are reset; the entries are overwritten as new ones are added.
    m_CircleCount = m_WallCount = m_SegmentCount = 0;
}

void dtVelocitySampler::addMovingCircle(const float* pos, const float* vel, float otherRadius, float weight)
{
    // Once the array is full further circles are dropped, so those added first are the ones that
    // count.
    if (m_CircleCount >= kMaxCircles)
        return;
    // The two radii are summed so that the agent can be treated as a point. Callers pass the
    // other's radius alone.
    m_Circles[m_CircleCount++] = Circle{pos[0], pos[2], vel[0], vel[2], m_Radius + otherRadius, weight};
}

void dtVelocitySampler::addWall(const float* p, const float* q)
{
    if (m_WallCount >= kMaxWalls)
        return;
    float t;
    const float distSq = segmentDistanceSq2D(m_Pos, p, q, t);
    // Within 0.05 of the wall, compared as a square.
    const bool touching = distSq < 0.0025000002f;
    // A wall counts from one side only, unless the agent touches it. For p = (0, 0) and q = (1, 0)
    // the expression is minus the agent's z offset, so an agent at z = -1 keeps the wall and one
    // at z = 1 drops it.
    if (!touching && (m_Pos[0] - p[0]) * (q[2] - p[2]) - (q[0] - p[0]) * (m_Pos[2] - p[2]) < 0.0f)
        return;
    m_Walls[m_WallCount++] = Wall{p[0], p[2], q[0], q[2], 0.5f, uint8_t(touching)};
}

// Unlike addMovingCircle this takes the full radius, so the caller must have included the agent's
// own. The middle, direction and half length stay zero until precompute fills them.
void dtVelocitySampler::addSegment(float px, float pz, float qx, float qz, const float* vel, float radius)
{
    if (m_SegmentCount >= kMaxSegments)
        return;
    Segment& s = m_Segments[m_SegmentCount++];
    s = Segment{};
    s.px = px;
    s.pz = pz;
    s.qx = qx;
    s.qz = qz;
    s.vx = vel[0];
    s.vz = vel[2];
    s.radius = radius;
    s.weight = 1.0f;
}

void dtVelocitySampler::addCapsuleObstacle(const float* center, const Vector3f& halfExtents, const Vector3f& upAxis,
                                           const float* vel)
{
    NavPoint2 centres[2];
    float sliceRadius = 0.0f;
    // Only the part of the capsule between the agent's feet and head matters. It comes back as up
    // to two centres with one radius; with none, nothing is added.
    const int n = SliceCapsule(Vector3f(center[0], center[1], center[2]), halfExtents, upAxis, m_Pos[1],
                               m_Pos[1] + m_Height, centres, sliceRadius);
    for (int i = 0; i < n; ++i)
    {
        const float at[3] = {centres[i].x, 0.0f, centres[i].z};
        addMovingCircle(at, vel, sliceRadius, 1.0f);
    }
    // Two centres leave a gap between their circles, which the segment closes.
    if (n == 2)
        addSegment(centres[0].x, centres[0].z, centres[1].x, centres[1].z, vel, sliceRadius + m_Radius);
}

void dtVelocitySampler::addBoxObstacle(const float* center, const Vector3f& halfExtents, const Vector3f& axisX,
                                       const Vector3f& axisY, const Vector3f& axisZ, const float* vel)
{
    float corners[8 * 3];
    boxCorners(center, &halfExtents.x, &axisX.x, &axisY.x, &axisZ.x, corners);
    Vector3f cornerPoints[8];
    for (int k = 0; k < 8; ++k)
        cornerPoints[k] = Vector3f(corners[k * 3], corners[k * 3 + 1], corners[k * 3 + 2]);
    NavSegment2 pushed[kNavBoxSliceMaxPoints];
    NavPoint2 outline[kNavBoxSliceMaxPoints];
    const int n = BoxSliceSegments(cornerPoints, 8, m_Pos[1], m_Pos[1] + m_Height, m_Radius, pushed, outline);
    // Fewer than three points enclose no area.
    if (n < 3)
        return;
    // Edge i runs from outline point i - 1 to point i; the pushed-out edge
    // of outline edge i - 1 (from point i - 1) is pushed[i - 1].
    bool relevant[kNavBoxSliceMaxPoints] = {};
    const float ax = m_Pos[0], az = m_Pos[2];
    for (int i = 0; i < n; ++i)
    {
        const int prev = (i + n - 1) % n;
        const NavPoint2& e0 = outline[prev];
        const NavPoint2& e1 = outline[i];
        const bool outside = (ax - e0.x) * (e1.z - e0.z) - (e1.x - e0.x) * (az - e0.z) <= 0.0f;
        const float a3[3] = {pushed[prev].a.x, 0.0f, pushed[prev].a.z};
        const float b3[3] = {pushed[prev].b.x, 0.0f, pushed[prev].b.z};
        float t;
        // An edge also counts when the agent is within 0.05 of it as pushed out by the agent's
        // radius, which is where contact begins.
        relevant[i] = outside || segmentDistanceSq2D(m_Pos, a3, b3, t) < 0.0025000002f;
        // A box edge has no thickness, so the agent's radius is the whole radius.
        if (relevant[i])
            addSegment(e0.x, e0.z, e1.x, e1.z, vel, m_Radius);
    }
    for (int i = 0; i < n; ++i)
    {
        // Point i ends edge i and starts edge i + 1.
        if (relevant[i] || relevant[(i + 1) % n])
        {
            // A circle of radius 0 grows to the agent's radius in addMovingCircle and rounds off
            // the corner between two pushed-out edges.
            const float at[3] = {outline[i].x, 0.0f, outline[i].z};
            addMovingCircle(at, vel, 0.0f, 1.0f);
        }
    }
}

// Must run before any scoring, after the last segment is added. horizon and vmax must not be zero,
// which chooseVelocity checks first.
void dtVelocitySampler::precompute(const dtVelocitySamplerParams& params, float vmax, float horizon)
{
    for (int i = 0; i < m_SegmentCount; ++i)
    {
        Segment& s = m_Segments[i];
        s.mx = (s.px + s.qx) * 0.5f;
        s.mz = (s.pz + s.qz) * 0.5f;
        const float length = std::hypot(s.qx - s.px, s.qz - s.pz);
        // Too short to have a direction: a half length of 0 tells the scoring to treat it as a
        // circle around its middle.
        if (length < 0.000001f)
        {
            s.halfLength = s.dx = s.dz = 0.0f;
            continue;
        }
        s.dx = (s.qx - s.px) / length;
        s.dz = (s.qz - s.pz) / length;
        s.halfLength = length * 0.5f;
    }
    m_Params = params;
    m_Horizon = horizon;
    m_InvHorizon = 1.0f / horizon;
    m_InvVmax = 1.0f / vmax;
}

// Computes the circle terms afresh for one candidate. chooseVelocity does the same sums from its
// cached terms, so a change to the circle test here must be made there too, or the two will score
// differently.
float dtVelocitySampler::scoreCandidate(const float* vcand, const float* vel, const float* dvel) const
{
    const float px = m_Pos[0], pz = m_Pos[2];
    float tmin = m_Horizon;
    for (int i = 0; i < m_CircleCount; ++i)
    {
        const Circle& c = m_Circles[i];
        // The weight sets how much of the other's velocity is used in place of the agent's own.
        // With vel 1 and the other at -1, weight 0.5 gives a base of 0 and weight 1 gives -1, so a
        // candidate of 1 closes in at speed 1 or 2.
        const float relx = vcand[0] - ((1.0f - c.weight) * vel[0] + c.weight * c.vx);
        const float relz = vcand[2] - ((1.0f - c.weight) * vel[2] + c.weight * c.vz);
        float t;
        const float sx = c.px - px, sz = c.pz - pz;
        if (CircleContactTime(sx, sz, CircleGap(sx, sz, c.radius), relx, relz, t) && t >= 0.0f && t < tmin)
            tmin = t;
    }
    return scoreBeyondCircles(vcand, vel, dvel, tmin);
}

// Takes the earliest circle contact as tmin, lowers it by segments and walls, and turns it into
// the penalty. Lower is better.
float dtVelocitySampler::scoreBeyondCircles(const float* vcand, const float* vel, const float* dvel, float tmin) const
{
    const float px = m_Pos[0], pz = m_Pos[2];
    for (int i = 0; i < m_SegmentCount; ++i)
    {
        const Segment& s = m_Segments[i];
        const float relx = vcand[0] - ((1.0f - s.weight) * vel[0] + s.weight * s.vx);
        const float relz = vcand[2] - ((1.0f - s.weight) * vel[2] + s.weight * s.vz);
        float entry;
        if (s.halfLength < 0.000001f)
        {
            const float sx = s.mx - px, sz = s.mz - pz;
            if (!CircleContactTime(sx, sz, CircleGap(sx, sz, s.radius), relx, relz, entry))
                continue;
        }
        else
        {
            // The agent, relative to the segment's middle, against a
            // rectangle: half length along it, radius across it.
            const float ox = px - s.mx, oz = pz - s.mz;
            const float nx = -s.dz, nz = s.dx;
            float alongIn, alongOut, acrossIn, acrossOut;
            const bool along = SlabTimes(ox * s.dx + oz * s.dz, relx * s.dx + relz * s.dz, s.halfLength, alongIn, alongOut);
            const bool across = SlabTimes(ox * nx + oz * nz, relx * nx + relz * nz, s.radius, acrossIn, acrossOut);
            if (!along && !across)
                continue;
            // The agent is inside the rectangle only while it is inside both slabs, so contact
            // lasts from the later entry to the earlier exit. An entry after the exit means it
            // passes by.
            entry = along && across ? std::max(alongIn, acrossIn) : (along ? alongIn : acrossIn);
            const float exit = along && across ? std::min(alongOut, acrossOut) : (along ? alongOut : acrossOut);
            if (entry > exit)
                continue;
            // Already overlapping: the same pseudo time as for circles.
            if (exit > 0.0f && entry < 0.0f)
                entry = -2.0f * entry / exit;
            const float lengthX = s.qx - s.px, lengthZ = s.qz - s.pz;
            const float lengthSq = lengthX * lengthX + lengthZ * lengthZ;
            float u = 0.0f;
            if (lengthSq > 0.0f)
            {
                // Where along the segment contact happens, as a fraction u from p to q.
                const float hx = px + entry * relx - s.px, hz = pz + entry * relz - s.pz;
                u = std::clamp((hx * lengthX + hz * lengthZ) / lengthSq, 0.0f, 1.0f);
            }
            // Hits near the middle count as sooner, which favours going round an end. The factor
            // is 1 at either end, 0.625 at u = 0.25 and 0.5 at the middle, so a hit after 2 at the
            // middle counts as 1.
            entry *= (1.0f - 2.0f * u) * (1.0f - 2.0f * u) * 0.5f + 0.5f;
        }
        if (entry >= 0.0f && entry < tmin)
            tmin = entry;
    }
    for (int i = 0; i < m_WallCount; ++i)
    {
        const Wall& w = m_Walls[i];
        const float ex = w.qx - w.px, ez = w.qz - w.pz;
        if (w.touching)
        {
            // At a touching wall only a candidate that leads strictly away from it is free. For p
            // = (0, 0) and q = (1, 0) that means a negative z; standing still or sliding along the
            // wall counts as immediate contact.
            if (ez * vcand[0] - ex * vcand[2] <= 0.0f)
            {
                tmin = 0.0f;
                // No later wall can lower tmin below zero.
                break;
            }
            continue;
        }
        // pos + t vcand against p + s (q - p).
        const float denom = vcand[0] * ez - vcand[2] * ex;
        // A candidate parallel to the wall, or close to zero, never crosses it.
        if (std::fabs(denom) < 0.000001f)
            continue;
        const float wx = w.px - px, wz = w.pz - pz;
        const float t = (wx * ez - wz * ex) / denom;
        const float s = (wx * vcand[2] - wz * vcand[0]) / denom;
        // The crossing lies behind the agent or beyond an end of the wall.
        if (t < 0.0f || s < 0.0f || s > 1.0f)
            continue;
        // addWall stores weight 0.5, so a wall reached after 1 counts as reached after 2 and
        // deters less than a circle at the same time.
        tmin = std::min(tmin, t / w.weight);
    }
    const float desired = std::hypot(vcand[0] - dvel[0], vcand[2] - dvel[2]);
    const float current = std::hypot(vcand[0] - vel[0], vcand[2] - vel[2]);
    // The 0.1 keeps the contact term finite: it is 10 times weightToi at tmin = 0 and about 0.91
    // times at the full horizon.
    return m_Params.weightDesVel * desired * m_InvVmax + m_Params.weightCurVel * current * m_InvVmax +
           m_Params.weightToi / (tmin * m_InvHorizon + 0.1f);
}

// Returns the number of candidates scored, 0 when the answer needed no sampling.
int dtVelocitySampler::chooseVelocity(const float* vel, const float* dvel, const dtVelocitySamplerParams& params,
                                      float vmax, float horizon, float* outVel)
{
    // Segments need no test of their own, since the capsule and box methods add circles along with
    // them.
    if (horizon < 0.00001f || (m_CircleCount == 0 && m_WallCount == 0))
    {
        std::memcpy(outVel, dvel, sizeof(float) * 3);
        return 0;
    }
    outVel[0] = outVel[1] = outVel[2] = 0.0f;
    // Also keeps precompute from dividing by zero.
    if (vmax < 0.00001f)
        return 0;
    precompute(params, vmax, horizon);
    // These limits size the pattern array below: the centre plus at most 7 * 3 ring points.
    const int divisions = std::clamp(int(params.divisions), 1, 7);
    const int rings = std::clamp(int(params.rings), 1, 3);
    // The pattern is turned so that its first ring point lies in the desired direction.
    const float dang = std::atan2(dvel[2], dvel[0]);
    const float da = 6.2831855f / float(divisions);
    float pattern[(1 + 7 * 3) * 2];
    int points = 1;
    pattern[0] = pattern[1] = 0.0f;
    for (int j = 0; j < rings; ++j)
    {
        // Rings run from the outside in: three rings have radii 1, 2/3 and 1/3.
        const float radius = float(rings - j) / float(rings);
        // Every second ring is turned by half a step, so its points fall between those of its
        // neighbours.
        const float start = dang + ((j & 1) ? da * 0.5f : 0.0f);
        for (int k = 0; k < divisions; ++k)
        {
            const float angle = start + float(k) * da;
            pattern[points * 2] = radius * std::cos(angle);
            pattern[points * 2 + 1] = radius * std::sin(angle);
            ++points;
        }
    }
    // What the circle tests of scoreCandidate compute from the agent and
    // the circle alone, worked out once for all candidates.
    for (int i = 0; i < m_CircleCount; ++i)
    {
        const Circle& c = m_Circles[i];
        CircleTerms& terms = m_CircleTerms[i];
        terms.sx = c.px - m_Pos[0];
        terms.sz = c.pz - m_Pos[2];
        terms.gap = CircleGap(terms.sx, terms.sz, c.radius);
        terms.baseX = (1.0f - c.weight) * vel[0] + c.weight * c.vx;
        terms.baseZ = (1.0f - c.weight) * vel[2] + c.weight * c.vz;
    }
    auto score = [&](const float* vcand) {
        float tmin = m_Horizon;
        for (int i = 0; i < m_CircleCount; ++i)
        {
            const CircleTerms& terms = m_CircleTerms[i];
            float t;
            if (CircleContactTime(terms.sx, terms.sz, terms.gap, vcand[0] - terms.baseX, vcand[2] - terms.baseZ, t) &&
                t >= 0.0f && t < tmin)
                tmin = t;
        }
        return scoreBeyondCircles(vcand, vel, dvel, tmin);
    };
    // The search starts around a scaled desired velocity, shifted slightly sideways so that the
    // two sides are not sampled as mirror images. With dvel = (1, 0), velBias 0.4 and vmax 1 the
    // centre is (0.4, -0.04) and the radius 0.6.
    float centerX = params.velBias * dvel[0] + 0.04f * dvel[2];
    float centerZ = params.velBias * dvel[2] - 0.04f * dvel[0];
    float cr = (1.0f - params.velBias) * vmax;
    // The small margin keeps rounding from rejecting candidates at exactly full speed.
    const float limitSq = (vmax + 0.001f) * (vmax + 0.001f);
    int scored = 0;
    for (int level = 0; level < params.depth; ++level)
    {
        float bestX = 0.0f, bestZ = 0.0f, bestPenalty = FLT_MAX;
        for (int k = 0; k < points; ++k)
        {
            float candidate[3];
            // The desired velocity itself takes the place of the first centre and skips the speed
            // limit. On later levels the centre is the previous best, which competes again if it
            // is within the limit.
            if (level == 0 && k == 0)
            {
                candidate[0] = dvel[0];
                candidate[2] = dvel[2];
            }
            else
            {
                candidate[0] = centerX + cr * pattern[k * 2];
                candidate[2] = centerZ + cr * pattern[k * 2 + 1];
                if (candidate[0] * candidate[0] + candidate[2] * candidate[2] > limitSq)
                    continue;
            }
            candidate[1] = 0.0f;
            const float penalty = score(candidate);
            ++scored;
            // Strictly less, so on a tie the earlier candidate wins; on the first level that
            // favours the desired velocity.
            if (penalty < bestPenalty)
            {
                bestPenalty = penalty;
                bestX = candidate[0];
                bestZ = candidate[2];
            }
        }
        centerX = bestX;
        centerZ = bestZ;
        // Each level searches half as far around the best so far: 0.6, 0.3, 0.15 and so on.
        cr *= 0.5f;
    }
    outVel[0] = centerX;
    outVel[1] = 0.0f;
    outVel[2] = centerZ;
    return scored;
}
