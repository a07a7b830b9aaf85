#pragma once
// The shader language's rules over the device's vertex channel bindings
// record: which source -> target pairs a pass may bind, and the channel
// source names a BindChannels block uses.
//
// Threading: pure functions; the caller owns the record and the errors.
#include <cstdint>

#include "Runtime/GfxDevice/VertexChannelBindings.h"

namespace Quillform
{
class ShaderErrors;

// Records source -> target in `bindings`. With `validate`, a binding that
// ValidateChannelBinding rejects is dropped. A binding from an unknown
// source (-1) is dropped: it names no channel to feed.
void BindChannel(VertexChannelBindings& bindings, int32_t source, int32_t target, bool validate,
                 ShaderErrors& errors);
// Accepts 0->0, any ->-1, any ->12..27, 1->2, 2->1, 3..7 -> 3..11; anything
// else adds "Invalid channel binding (%d to %d)" (line 0) and fails.
bool ValidateChannelBinding(int32_t source, int32_t target, ShaderErrors& errors);
// The source index of an upper- or mixed-case name ("Normal" -> 1), or -1.
int32_t FindChannelSource(const char* name);
} // namespace Quillform
