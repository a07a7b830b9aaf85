/*
 * Keeps the target table and its two bit masks in step: Add(3, 4) stores 3 in targets[4] and sets
 * targetMask bit 4 and sourceMask bit 3.
 */
#include "Runtime/GfxDevice/VertexChannelBindings.h"

void VertexChannelBindings::Reset()
{
  for (int32_t& target : targets)
    target = -1;
  targetMask = 0;
  sourceMask = 0;
}

void VertexChannelBindings::Add(int32_t source, int32_t target)
{
  if (source < 0 || source >= kChannelSourceCount || target >= kChannelTargetCount)
    return;
  if (target >= 0)
  {
    targets[target] = source;
    targetMask |= 1u << target;
  }
  sourceMask |= 1u << source;
}

void VertexChannelBindings::Merge(const VertexChannelBindings& src)
{
  for (int target = 0; target < kChannelTargetCount; ++target)
  {
    // Sources that `src` marks as used without a target are not carried over.
    if (src.targets[target] == -1)
      continue;
    targets[target] = src.targets[target];
    targetMask |= 1u << target;
    sourceMask |= 1u << src.targets[target];
  }
}
