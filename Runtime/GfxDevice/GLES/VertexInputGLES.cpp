/*
 * Feeds a draw's vertex attributes and a program's vector uniforms to the current API layer,
 * leaving out some GL calls that would change nothing. SetVertexStateGLES resolves each bound
 * input to a mesh stream or a default buffer and collects the attributes it sets in a bit mask,
 * whose complement decides what to disable. GLUniformCache keeps the last bits sent per location:
 * Init sizes the slots and SetUniform compares against them.
 */
#include "Runtime/GfxDevice/GLES/VertexInputGLES.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/GLES/ApiLayerGLES.h"
#include "Runtime/GfxDevice/GLES/BuffersGLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"

namespace {

constexpr int kDefaultVertexStride = 8;
constexpr int kChannelNormal = 1;
constexpr int kChannelTangent = 7;
constexpr int kFormatColor = 2;
constexpr int kFormatInteger = 4;
constexpr int kAttributePlain = 0, kAttributeNormalized = 1, kAttributeInteger = 2;

// The GL attribute index and kind of a program input; false for the
// placeholder input 3.
bool AttributeOfInput(int input, int& index, int& kind)
{
  // Inputs 0 to 2 keep their number, input 1 being the normalized one. Past the gap at 3 the
  // indices close up, so input 4 becomes attribute 3 and input 11 becomes attribute 10.
  if (input <= 2)
  {
    index = input;
    kind = input == 1 ? kAttributeNormalized : kAttributePlain;
    return true;
  }
  if (input == 3)
    return false;
  if (input <= 11)
  {
    index = input - 1;
    kind = kAttributePlain;
    return true;
  }
  index = input - 12;
  kind = kAttributeNormalized;
  return true;
}

}  // namespace

void SetVertexStateGLES(GfxDevice& device, const VertexChannelBindings& bindings,
                        const VertexDeclaration& declaration, const VertexStreamSource* streams, int firstVertex,
                        int streamCount, int defaultVertexCount)
{
  ApiLayerGLES& layer = *GetCurrentApiLayerGLES();
  const int maxAttributes = GetGpuCaps().gl.maxVertexAttribs;
  uint32_t used = 0;
  for (int input = 0; input < kChannelTargetCount && (bindings.targetMask >> input) != 0; ++input)
  {
    if (!(bindings.targetMask & (1u << input)))
      continue;
    const int channel = bindings.targets[input];
    if (channel < 0 || channel >= kVertexChannelCount)
      continue;
    const ChannelInfo& info = declaration.GetChannel(channel);
    // A skipped input stays out of the used mask, so its attribute (unless it is 0) is disabled
    // below instead of still reading an earlier draw's buffer.
    if (info.dimension == 0 || info.stream > streamCount)
      continue;
    VertexBuffer* buffer = nullptr;
    int stride = 0;
    if (info.stream == streamCount)
    {
      if (defaultVertexCount == 0)
        continue;
      // Normals and tangents read (0, 0, 1) and (1, 0, 0); the rest ones, then zeros.
      const int kind = channel == kChannelNormal || channel == kChannelTangent ? 1 : 0;
      buffer = device.GetDefaultVertexBuffer(kind, size_t(defaultVertexCount));
      stride = kDefaultVertexStride;
    }
    else
    {
      buffer = streams[info.stream].buffer;
      stride = int(streams[info.stream].stride);
    }
    if (!buffer)
      continue;
    int index = 0, kind = 0;
    if (!AttributeOfInput(input, index, kind))
    {
      ConsolePrintf("Warning: unspecified texcoord bound\n");
      continue;
    }
    if (index >= maxAttributes)
    {
      ConsolePrintf("Warning: Exceeds maximum vertex attributes.\n");
      continue;
    }
    if (info.format == kFormatInteger)
      kind = kAttributeInteger;
    const int components = info.format == kFormatColor ? 4 : info.dimension;
    // The product is formed in 64 bits, so a large first vertex cannot overflow an int. Offset 12,
    // first vertex 100 and stride 32 give byte 3212.
    const uintptr_t offset = uintptr_t(info.offset) + uintptr_t(int64_t(firstVertex) * stride);
    layer.SetVertexAttribute(index, static_cast<VertexBufferGLES*>(buffer)->GetGLName(), kind, components,
                             info.format, stride, offset);
    used |= 1u << index;
  }
  // Only attributes the layer has enabled can need disabling.
  const uint32_t all = (1u << maxAttributes) - 1;
  // Without a valid cache any attribute may be enabled, so the whole range is taken. Enabled
  // 0b10111 and used 0b00011 leave 0b10100; the loop clears the lowest set bit each turn and
  // disables attributes 2 and 4.
  uint32_t unused = (layer.cacheValid ? layer.state.enabledAttributes : all) & all & ~used & ~1u;
  for (; unused != 0; unused &= unused - 1)
    layer.DisableVertexAttribute(std::countr_zero(unused));
}

void GLUniformCache::Init(GpuProgramParameters& params)
{
  params.MakeReadyIfChanged();
  int maxLocation = -1;
  for (const GpuProgramParameters::ValueParameter& param : params.GetValueParams())
    if (param.arraySize == 1 && param.rows == 1 && !param.isMatrix && param.index > maxLocation)
      maxLocation = param.index;
  // A largest location of 5 gives six slots. With no matching parameter, -1 gives none and each
  // set goes to GL uncached.
  m_Slots.assign(size_t(maxLocation + 1), Slot{{~0u, ~0u, ~0u, ~0u}});
}

void GLUniformCache::SetUniform(int components, bool isInteger, int location, const float* values)
{
  if (location < 0 || components < 1 || components > 4)
    return;
  // A location the cache was not sized for goes to GL uncached.
  if (location < GetCount())
  {
    Slot& slot = m_Slots[size_t(location)];
    // The test is on bits, so 0.0 after -0.0 is sent again. Integer uniforms are compared before
    // truncation: 2.1 followed by 2.9 sends 2 twice.
    if (std::memcmp(slot.words, values, sizeof(float) * size_t(components)) == 0)
      return;
    std::memcpy(slot.words, values, sizeof(float) * size_t(components));
  }
  // glUniform writes to the program in use, so the program this cache belongs to must be bound by
  // now; the slot already holds the new value.
  ApiLayerGLES& layer = *GetCurrentApiLayerGLES();
  if (isInteger)
  {
    GLint converted[4];
    for (int i = 0; i < 4; ++i)
      converted[i] = i < components ? GLint(std::trunc(values[i])) : 0;
    switch (components)
    {
    case 1: GLES_CALL(layer, glUniform1iv)(location, 1, converted); break;
    case 2: GLES_CALL(layer, glUniform2iv)(location, 1, converted); break;
    case 3: GLES_CALL(layer, glUniform3iv)(location, 1, converted); break;
    default: GLES_CALL(layer, glUniform4iv)(location, 1, converted); break;
    }
    return;
  }
  switch (components)
  {
  case 1: GLES_CALL(layer, glUniform1fv)(location, 1, values); break;
  case 2: GLES_CALL(layer, glUniform2fv)(location, 1, values); break;
  case 3: GLES_CALL(layer, glUniform3fv)(location, 1, values); break;
  default: GLES_CALL(layer, glUniform4fv)(location, 1, values); break;
  }
}
