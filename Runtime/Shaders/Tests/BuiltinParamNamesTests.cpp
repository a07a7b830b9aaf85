#include <gtest/gtest.h>

#include "Runtime/Shaders/FastPropertyName.h"

namespace
{

// The registry starts with the device's tables, so interning a built-in name
// yields its kind bits and the table position.
TEST(BuiltinParamNames, PropertyNamesResolveThroughTheDeviceTables)
{
  CleanupPropertyNameRegistry();
  InitializePropertyNameRegistry();
  const struct
  {
    const char* name;
    uint32_t kind;
    int position;
    const char* canonical;
  } cases[] = {
      {"kyvex_World2Shadow0", 2, 5, "_World2Shadow"},
      {"glstate_light2_position", 1, 10, "kyvex_LightPosition2"},
      {"kyvex_SpecCube0", 3, 19, "kyvex_SpecCube0"},
  };
  for (const auto& c : cases)
  {
    const int32_t index = FastPropertyName::GetOrCreateIndex(c.name);
    EXPECT_EQ(static_cast<uint32_t>(index) >> 30, c.kind) << c.name;
    EXPECT_EQ(index & 0x3FFFFFFF, c.position) << c.name;
    EXPECT_STREQ(FastPropertyName::GetName(index), c.canonical) << c.name;
  }
  const int32_t plain = FastPropertyName::GetOrCreateIndex("kyvex_world2shadow0");
  EXPECT_EQ(static_cast<uint32_t>(plain) >> 30, 0u);
}

} // namespace
