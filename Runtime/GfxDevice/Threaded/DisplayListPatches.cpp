/*
 * Gathers, computes and writes the shader values that change between calls of a recorded display
 * list. AppendDisplayListPatches turns block offsets into list offsets while recording; for a
 * call, EvaluateDisplayListPatches packs one kind's values into a buffer and
 * ApplyDisplayListPatches copies them from there into the list's bytes. Both must walk the same
 * entries in the same order, because the packed values carry no names or offsets.
 */
#include "Runtime/GfxDevice/Threaded/DisplayListPatches.h"

#include <cstring>

#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/ShaderServices.h"

namespace
{
using PatchList = std::vector<GpuProgramPatchEntry> GpuProgramPatchRecord::*;
// The position in this table is the kind number, so it has to agree with kDisplayListPatchSizes,
// kMatrixKind and the cases of EvaluateOne.
constexpr PatchList kLists[kDisplayListPatchKinds] = {&GpuProgramPatchRecord::floats, &GpuProgramPatchRecord::vectors,
                                                      &GpuProgramPatchRecord::matrices,
                                                      &GpuProgramPatchRecord::textures,
                                                      &GpuProgramPatchRecord::buffers};
constexpr int kMatrixKind = 2;
constexpr int64_t kMatrixSizeWord = 4; // a packed matrix starts with its int32 size

// Writes one value of the kind to out even when a lookup hook is unset or finds nothing, so the
// caller can advance by a fixed size.
void EvaluateOne(int kind, const GpuProgramPatchEntry& patch, const Quillform::PropertySheet* sheet, uint8_t* out)
{
  const ShaderServiceHooks& services = GetShaderServiceHooks();
  const GlobalShaderState* global = GetServicesGlobalShaderState();
  PropertySource source;
  switch (kind)
  {
  case 0:
  {
    const float value = services.lookupFloatProperty ? services.lookupFloatProperty(sheet, global, patch.name, source)
                                                     : 0.0f;
    std::memcpy(out, &value, sizeof(value));
    return;
  }
  case 1:
  {
    const float* vector =
        services.lookupVectorProperty ? services.lookupVectorProperty(sheet, global, patch.name, source) : nullptr;
    if (vector != nullptr)
      std::memcpy(out, vector, 16);
    else
      std::memset(out, 0, 16);
    return;
  }
  case kMatrixKind:
  {
    const Matrix4x4f* matrix =
        services.lookupMatrixProperty ? services.lookupMatrixProperty(sheet, global, patch.name, source) : nullptr;
    const Matrix4x4f identity;
    std::memcpy(out, (matrix != nullptr ? matrix : &identity)->m_Data, 64);
    return;
  }
  case 3:
  {
    GfxTextureBinding binding{0, 0, 0};
    // Without a source position, a lookup hook or a found entry, env stays null and the zero
    // binding is written.
    Quillform::TexEnv* env = patch.sourcePosition >= 0 && services.lookupTextureProperty
                                 ? services.lookupTextureProperty(sheet, global, patch.name, kTexDimAny, source)
                                 : nullptr;
    if (env != nullptr && services.prepareTextureID)
      services.prepareTextureID(*env, patch.textureUnit, patch.samplerIndex, binding);
    std::memcpy(out, &binding, sizeof(binding));
    return;
  }
  default:
  {
    const ComputeBufferID* buffer =
        services.lookupBufferProperty ? services.lookupBufferProperty(sheet, global, patch.name, source) : nullptr;
    const ComputeBufferID id = buffer != nullptr ? *buffer : 0;
    std::memcpy(out, &id, sizeof(id));
    return;
  }
  }
}
} // namespace

const std::vector<GpuProgramPatchEntry>& GetDisplayListPatches(const GpuProgramPatchRecord& patches, int kind)
{
  return patches.*kLists[kind];
}

void AppendDisplayListPatches(GpuProgramPatchRecord& list, const GpuProgramPatchRecord& block, int64_t base)
{
  for (int kind = 0; kind < kDisplayListPatchKinds; ++kind)
    for (GpuProgramPatchEntry entry : block.*kLists[kind])
    {
      // The entry is a copy, so the block's own offsets stay relative to the block. With base 100,
      // a float at offset 8 moves to 108 and a matrix at 32 to 136.
      entry.offset += base + (kind == kMatrixKind ? kMatrixSizeWord : 0);
      (list.*kLists[kind]).push_back(entry);
    }
}

void EvaluateDisplayListPatches(const GpuProgramPatchRecord& patches, int kind,
                                const Quillform::PropertySheet* sheet, uint8_t* out)
{
  for (const GpuProgramPatchEntry& patch : patches.*kLists[kind])
  {
    EvaluateOne(kind, patch, sheet, out);
    out += kDisplayListPatchSizes[kind];
  }
}

void ApplyDisplayListPatches(const GpuProgramPatchRecord& patches, int kind, const uint8_t* values, uint8_t* bytes)
{
  for (const GpuProgramPatchEntry& patch : patches.*kLists[kind])
  {
    // The source is packed while the destination jumps by offset: the third vector is read from
    // byte 32 of values.
    std::memcpy(bytes + patch.offset, values, kDisplayListPatchSizes[kind]);
    values += kDisplayListPatchSizes[kind];
  }
}
