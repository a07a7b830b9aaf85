#pragma once
// Which mesh vertex channel feeds each of the 28 shader inputs.
//
// Sources: 0 VERTEX, 1 NORMAL, 2 COLOR, 3 TEXCOORD, 4..6 TEXCOORD1..3,
// 7 TANGENT (-1 unknown). Targets: 0 Vertex, 1 Color, 2 Normal,
// 3 TexCoord, 4..11 TexCoord0..7, 12..27 Attr0..15.
#include <cstdint>

namespace Quillform
{
class ShaderErrors;

constexpr int kChannelTargetCount = 28;
constexpr int kChannelSourceCount = 8;

struct VertexChannelBindings
{
  int32_t targets[kChannelTargetCount]; // source feeding each target, -1 none
  uint32_t targetMask = 0;              // bit per bound target
  uint32_t sourceMask = 0;              // bit per used source

  VertexChannelBindings() { Reset(); }
  void Reset();
  // Records source -> target. With `validate`, a binding that
  // ValidateChannelBinding rejects is dropped. A binding from an unknown
  // source (-1) is dropped: it names no channel to feed.
  void Add(int32_t source, int32_t target, bool validate, ShaderErrors& errors);
  // Copies every bound target of `src` over this record.
  void Merge(const VertexChannelBindings& src);
  bool operator==(const VertexChannelBindings& other) const = default;
};

// Accepts 0->0, any ->-1, any ->12..27, 1->2, 2->1, 3..7 -> 3..11; anything
// else adds "Invalid channel binding (%d to %d)" (line 0) and fails.
bool ValidateChannelBinding(int32_t source, int32_t target, ShaderErrors& errors);
// The source index of an upper- or mixed-case name ("Normal" -> 1), or -1.
int32_t FindChannelSource(const char* name);
} // namespace Quillform
