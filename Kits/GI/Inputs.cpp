/*
 * Samples a falloff curve; at full distance it would still give 1/26, so zero is stored there.
 */
#include "Kits/GI/Inputs.h"

namespace kgi
{
void InitialiseLightFalloffTable(LightFalloffTable& table)
{
  table.version = 1;
  table.count = 14;
  for (int i = 0; i < 13; ++i)
  {
    const float distance = float(i) / 13.0f;
    table.values[i] = 1.0f / (1.0f + 25.0f * distance * distance);
  }
  table.values[13] = 0.0f;
}
} // namespace kgi
