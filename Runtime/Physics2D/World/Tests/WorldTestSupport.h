#pragma once
// Shared fixture of the 2D world library's tests: the tunable globals are
// process-wide and persist from test to test, so every test starts from the
// library's own initial values (captured before any test ran).

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "Runtime/Physics2D/World/Math.h"

class b2CircleShape;
class b2PolygonShape;

namespace physics2d_test
{
// The values of the 13 tunables, in their declaration order.
std::vector<float> CurrentTunables();
const std::vector<float>& InitialTunables();
void ResetTunables();

class WorldTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetTunables(); }
};

b2Transform MakeTransform(float x, float y, float angle = 0.0f);
// An axis-aligned box of half extents (hx, hy) around (cx, cy), built
// through the polygon's hull construction.
b2PolygonShape MakeBox(float hx, float hy, float cx = 0.0f, float cy = 0.0f);
b2PolygonShape MakePolygon(std::initializer_list<b2Vec2> points);
b2CircleShape MakeCircle(float radius, float x = 0.0f, float y = 0.0f);
} // namespace physics2d_test
