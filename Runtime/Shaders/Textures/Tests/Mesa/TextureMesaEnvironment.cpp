// The object model with the texture classes, registered once for every
// test of this executable (the device's main creates the device first).
#include <gtest/gtest.h>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Shaders/Textures/TextureClasses.h"

namespace
{
class TextureClassesEnvironment : public ::testing::Environment
{
public:
  void SetUp() override
  {
    RegisterObjectModelClasses();
    RegisterTextureClasses();
    InitializeClassRegistry();
    CallClassInitCallbacks();
  }
  void TearDown() override { CallClassCleanupCallbacks(); }
};
::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new TextureClassesEnvironment);
}  // namespace
