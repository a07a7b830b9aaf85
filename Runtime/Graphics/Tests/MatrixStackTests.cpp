/*
 * Pins down the depth limit and the push, pop and reset rules of the matrix stack, the saving and
 * restoring of device matrices, and two geometry helpers. The stack tests route log messages into
 * a shared list, so a refused operation is checked by its exact message as well as by the state it
 * leaves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Graphics/GeometryHelpers.h"
#include "Runtime/Graphics/MatrixStack.h"

namespace
{
std::vector<std::string> gErrors;
// The handler receives no context argument, so messages go to a global list, which SetUp empties
// before each test.
void RecordError(const char* message, const char*, LogType) { gErrors.push_back(message); }

class MatrixStackTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    gErrors.clear();
    SetLogEntryHandler(RecordError);
  }
  void TearDown() override { SetLogEntryHandler(nullptr); }
};

// Element 12 holds the x translation, so one number is enough to tell the test matrices apart.
Matrix4x4f Translation(float x)
{
  Matrix4x4f m;
  m.SetIdentity();
  m.m_Data[12] = x;
  return m;
}

TEST_F(MatrixStackTest, FifteenMatricesFitAndTheSixteenthPushIsRefused)
{
  MatrixStack stack;
  // A new stack already has depth 1, so 15 pushes bring it to 16, the limit. The refused push of
  // 99 changes nothing, and the next pop yields 14, the last accepted matrix.
  for (int i = 0; i < 15; ++i)
    stack.Push(Translation(float(i)));
  EXPECT_TRUE(gErrors.empty());
  stack.Push(Translation(99));
  EXPECT_EQ(gErrors, std::vector<std::string>{"Matrix stack full depth reached"});
  EXPECT_EQ(stack.GetDepth(), 16);
  stack.Pop();
  EXPECT_EQ(stack.GetMatrix().m_Data[12], 14.0f);
}

// Reset drops the pushed 3 and leaves one identity entry, which Pop may not remove.
TEST_F(MatrixStackTest, PopAfterResetIsRefused)
{
  MatrixStack stack;
  stack.Push(Translation(3));
  stack.Reset();
  stack.Pop();
  EXPECT_EQ(gErrors, std::vector<std::string>{"Matrix stack empty"});
  EXPECT_EQ(stack.GetDepth(), 1);
  EXPECT_TRUE(stack.GetMatrix().IsIdentity());
}

// Pop makes the matrix handed to the matching Push current, not the one that was current before
// that push.
TEST_F(MatrixStackTest, PushThenPopGivesThePushedMatrixBack)
{
  MatrixStack stack;
  stack.Push(Translation(5));
  stack.Pop();
  EXPECT_EQ(stack.GetMatrix().m_Data[12], 5.0f);
}

TEST_F(MatrixStackTest, ScriptPushAndPopRestoreTheDeviceMatrices)
{
  TestGfxDevice device;
  // Three different values per stage reveal a world, view or projection matrix restored into the
  // wrong slot.
  device.SetWorldMatrix(Translation(1));
  device.SetViewMatrix(Translation(2));
  device.SetProjectionMatrix(Translation(3));
  PushDeviceMatrices(device);
  device.SetWorldMatrix(Translation(7));
  device.SetViewMatrix(Translation(8));
  device.SetProjectionMatrix(Translation(9));
  PopDeviceMatrices(device);
  EXPECT_EQ(device.GetWorldMatrix().m_Data[12], 1.0f);
  EXPECT_EQ(device.GetViewMatrix().m_Data[12], 2.0f);
  EXPECT_EQ(device.GetProjectionMatrix().m_Data[12], 3.0f);
  EXPECT_TRUE(gErrors.empty());
}

TEST(GeometryHelpers, ClosestPointOnASegment)
{
  struct Case
  {
    // For the diagonal, the projection factor is (0 * 4 + 4 * 4) / 32 = 0.5, which gives (2, 2).
    // With zero length that divisor would be 0, and the shared end point is expected.
    Vector2f p, start, end, expected;
  } cases[] = {
      {{-3, 1}, {0, 0}, {4, 0}, {0, 0}},  // behind the start
      {{9, -2}, {0, 0}, {4, 0}, {4, 0}},  // beyond the end
      {{2, 5}, {0, 0}, {4, 0}, {2, 0}},   // over the middle
      {{7, 7}, {1, 1}, {1, 1}, {1, 1}},   // zero length
      {{0, 4}, {0, 0}, {4, 4}, {2, 2}},   // diagonal
  };
  for (const Case& c : cases)
  {
    const Vector2f closest = ClosestPointOnSegment2D(c.p, c.start, c.end);
    EXPECT_NEAR(closest.x, c.expected.x, 1e-5f);
    EXPECT_NEAR(closest.y, c.expected.y, 1e-5f);
  }
}

TEST(GeometryHelpers, BarycentricWeightsInEachProjectionPlane)
{
  const Vector3f triangles[3][3] = {
      {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}, // normal +z
      {{0, 0, 0}, {0, 0, 4}, {4, 0, 0}}, // normal +y
      {{0, 0, 0}, {0, 4, 0}, {0, 0, 4}}, // normal +x
  };
  for (const auto& t : triangles)
  {
    // The weights sum to 1, so the point lies in the triangle's plane; for the first triangle it
    // is (1, 1, 0).
    const Vector3f point = t[0] * 0.5f + t[1] * 0.25f + t[2] * 0.25f;
    const Vector4f w = ComputeBarycentric(t, point);
    EXPECT_NEAR(w.x, 0.5f, 1e-6f);
    EXPECT_NEAR(w.y, 0.25f, 1e-6f);
    EXPECT_NEAR(w.z, 0.25f, 1e-6f);
    // The fourth component has the magnitude of one over twice the area, 1 / (4 * 4); its sign is
    // left open.
    EXPECT_NEAR(std::fabs(w.w), 1.0f / 16.0f, 1e-7f);
  }
}
} // namespace
