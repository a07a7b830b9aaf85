#pragma once
// A system's albedo and emission texels: their size, and the write of one
// renderer instance's emissive colour into a host's emission texels.
//
// The albedo size is half the system core's output size in each direction.
// The emissive write fills the instance's rectangle (from the albedo
// workspace's instance table) with the colour as RGBM, each channel of the
// colour scaled by the matching channel of `scale` and encoded with the
// range `range[0]`; the selectors pick which texel kinds to write (all ones:
// every texel), the two further values are reserved and must be zero.
//
// Threading: pure functions of their arguments; the host's thread.
#include <cstddef>
#include <cstdint>

#include "Kits/GI/Records.h"

namespace kgi
{
struct Float4
{
  float x = 0, y = 0, z = 0, w = 0;
};

// False when the core's output size is negative.
bool GetTextureAlbedoSize(const SystemCore& core, int32_t& width, int32_t& height);

// Bytes of scratch memory WriteInstanceEmissive needs (0: the workspace
// cannot serve the selector).
size_t CalcEmissiveWorkspaceSize(const AlbedoWorkspace& workspace, const Guid& selector);

// False when the instance is not in the workspace, its rectangle leaves the
// texels, or the scratch memory is missing or too small.
bool WriteInstanceEmissive(void* scratch, size_t scratchSize, const AlbedoWorkspace& workspace,
                           const Guid& instance, const Guid& kindSelector, const Guid& instanceSelector,
                           const Float4& colour, const Float4& scale, const Float4& range,
                           const Float4& reservedA, const Float4& reservedB, uint8_t* emission, int32_t width,
                           int32_t height);
} // namespace kgi
