/*
 * Saves the library's tunable globals at start-up, writes them back on request, and builds
 * transforms and shapes for the tests. One pointer table drives both the capture and the reset, so
 * a tunable missing from it would leak its changed value into later tests.
 */
#include "Runtime/Physics2D/World/Tests/WorldTestSupport.h"

#include "Runtime/Physics2D/World/CircleShape.h"
#include "Runtime/Physics2D/World/PolygonShape.h"

namespace physics2d_test
{
namespace
{
// Saved values are matched to tunables by index alone. The table holds only addresses of globals,
// so it is ready before the capture below runs.
float* const kTunables[] = {&b2PolygonRadius,        &b2VelocityThreshold,   &b2MaxLinearCorrection,
                            &b2MaxAngularCorrection, &b2MaxTranslation,      &b2MaxTranslationSquared,
                            &b2MaxRotation,          &b2MaxRotationSquared,  &b2Baumgarte,
                            &b2ToiBaumgarte,         &b2TimeToSleep,         &b2LinearSleepTolerance,
                            &b2AngularSleepTolerance};

// Taken while the test executable starts, before any test runs: the
// library's globals are constant-initialised, so they already hold their
// initial values here.
const std::vector<float> s_initialTunables = CurrentTunables();
} // namespace

std::vector<float> CurrentTunables()
{
    std::vector<float> values;
    for (float* tunable : kTunables)
        values.push_back(*tunable);
    return values;
}

const std::vector<float>& InitialTunables()
{
    return s_initialTunables;
}

void ResetTunables()
{
    // The squared limits are entries of their own, restored as saved and not recomputed from the
    // plain ones.
    for (size_t i = 0; i < std::size(kTunables); ++i)
        *kTunables[i] = s_initialTunables[i];
}

b2Transform MakeTransform(float x, float y, float angle)
{
    b2Transform xf;
    xf.Set(b2Vec2(x, y), angle);
    return xf;
}

b2PolygonShape MakeBox(float hx, float hy, float cx, float cy)
{
    // Corners run counter-clockwise from the lower left: MakeBox(0.5, 0.05, -3, 0.5) spans (-3.5,
    // 0.45) to (-2.5, 0.55).
    return MakePolygon({b2Vec2(cx - hx, cy - hy), b2Vec2(cx + hx, cy - hy), b2Vec2(cx + hx, cy + hy),
                        b2Vec2(cx - hx, cy + hy)});
}

b2PolygonShape MakePolygon(std::initializer_list<b2Vec2> points)
{
    b2PolygonShape polygon;
    polygon.Set(points.begin(), static_cast<int>(points.size()));
    return polygon;
}
b2CircleShape MakeCircle(float radius, float x, float y)
{
    b2CircleShape circle;
    circle.m_radius = radius;
    circle.m_p.Set(x, y);
    return circle;
}
} // namespace physics2d_test
