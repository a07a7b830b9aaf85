#pragma once
// The property values inside a recorded display list. Recording lists, per
// kind, every place in the list's bytes where a shader value lies (a
// GpuProgramPatchEntry whose offset is the value's own, in the list); each
// call of the list computes the values afresh from the call's property
// sheet and the device's built-in values, and writes them there before the
// list runs. Kinds, in the order of every table and stream: float (4
// bytes), vector (16), matrix (64), texture binding (12), int (4).
//
// Threading: evaluation runs on the client's thread (it reads the sheet and
// the built-ins); writing the values into the bytes runs on the thread that
// plays the list, right before it reads them.
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/GpuProgramParameters.h"

namespace Quillform
{
class PropertySheet;
}

constexpr int kDisplayListPatchKinds = 5;
// The bytes one value of each kind takes.
constexpr uint32_t kDisplayListPatchSizes[kDisplayListPatchKinds] = {4, 16, 64, 12, 4};

const std::vector<GpuProgramPatchEntry>& GetDisplayListPatches(const GpuProgramPatchRecord& patches, int kind);
// Appends the entries of one packed values block that starts at `base` in
// the list's bytes (matrix entries move past the block's matrix size word).
void AppendDisplayListPatches(GpuProgramPatchRecord& list, const GpuProgramPatchRecord& block, int64_t base);
// The values of one kind, end to end, into `out` (count x size bytes): a
// missing float, vector or int gives zeros, a missing matrix the identity,
// a texture patch without a source (position -1) a zero binding.
void EvaluateDisplayListPatches(const GpuProgramPatchRecord& patches, int kind,
                                const Quillform::PropertySheet* sheet, uint8_t* out);
// Writes values laid out as EvaluateDisplayListPatches makes them at their
// places in `bytes`.
void ApplyDisplayListPatches(const GpuProgramPatchRecord& patches, int kind, const uint8_t* values, uint8_t* bytes);
