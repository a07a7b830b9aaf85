/*
 * Fills an instance's rectangle in an emission image with one RGBM-encoded colour. The rectangle
 * comes from the instance table in the workspace's first block, and one row is built in
 * caller-provided scratch memory, then copied to each line. The scratch size is to be asked for
 * beforehand; failures return false or 0 without writing any pixels.
 */
#include "Kits/GI/Albedo.h"

#include <cstring>

#include "Kits/GI/Rgbm.h"

namespace kgi
{
bool GetTextureAlbedoSize(const SystemCore& core, int32_t& width, int32_t& height)
{
  // Outputs stay untouched on failure. Odd sizes round down: 1921 gives 960.
  if (core.header.outputWidth < 0 || core.header.outputHeight < 0)
    return false;
  width = core.header.outputWidth / 2;
  height = core.header.outputHeight / 2;
  return true;
}

namespace
{
// Searches linearly and returns the first match. The table's byte length must cover the declared
// count, so a bad header cannot lead the loop past the block.
const AlbedoInstance* FindInstance(const AlbedoWorkspace& workspace, const Guid& instance)
{
  const DataBlock& table = workspace.blocks[0];
  const int64_t count = workspace.header.instanceCount;
  if (table.data == nullptr || count < 0 || uint64_t(count) * sizeof(AlbedoInstance) > uint64_t(table.length))
    return nullptr;
  const AlbedoInstance* instances = static_cast<const AlbedoInstance*>(table.data);
  for (int64_t i = 0; i < count; ++i)
    if (instances[i].instance == instance)
      return &instances[i];
  return nullptr;
}
} // namespace

// A result of 0 means refusal; a workspace of width 0 still gets 4 bytes, so the two can be told
// apart.
size_t CalcEmissiveWorkspaceSize(const AlbedoWorkspace& workspace, const Guid& selector)
{
  if (selector.IsZero() || workspace.header.width < 0)
    return 0;
  // One encoded row of the widest rectangle the workspace can hold.
  return size_t(workspace.header.width > 0 ? workspace.header.width : 1) * 4;
}

bool WriteInstanceEmissive(void* scratch, size_t scratchSize, const AlbedoWorkspace& workspace,
                           const Guid& instance, const Guid& kindSelector, const Guid& instanceSelector,
                           const Float4& colour, const Float4& scale, const Float4& range,
                           const Float4& reservedA, const Float4& reservedB, uint8_t* emission, int32_t width,
                           int32_t height)
{
  const AlbedoInstance* found = FindInstance(workspace, instance);
  if (found == nullptr || emission == nullptr || scratch == nullptr || kindSelector.IsZero() ||
      instanceSelector.IsZero())
    return false;
  // Edges are added in 64 bits, so a large position plus size cannot wrap and pass the bounds
  // check.
  const int64_t right = int64_t(found->x) + found->width, bottom = int64_t(found->y) + found->height;
  if (found->x < 0 || found->y < 0 || found->width < 0 || found->height < 0 || right > width || bottom > height)
    return false;
  // Checked against this instance's own width, at 4 bytes a texel.
  if (scratchSize < size_t(found->width) * 4)
    return false;
  const float scaled[3] = {colour.x * scale.x, colour.y * scale.y, colour.z * scale.z};
  uint8_t texel[4];
  // The whole rectangle has one colour, so it is encoded once.
  EncodeRgbm(scaled, range.x, texel);
  uint8_t* row = static_cast<uint8_t*>(scratch);
  for (int32_t x = 0; x < found->width; ++x)
    std::memcpy(row + size_t(x) * 4, texel, 4);
  // In an image 100 wide, a rectangle at x 10 has its line y 2 at byte (2 * 100 + 10) * 4 = 840.
  for (int64_t y = found->y; y < bottom; ++y)
    std::memcpy(emission + (size_t(y) * width + found->x) * 4, row, size_t(found->width) * 4);
  return true;
}
} // namespace kgi
