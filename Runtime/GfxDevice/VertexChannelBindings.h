#pragma once
// Which mesh vertex channel feeds each of the 28 program inputs: the record
// the device binds vertex streams by, filled by the shader language for
// each pass and by the device itself for immediate-mode drawing.
//
// Sources: 0 VERTEX, 1 NORMAL, 2 COLOR, 3 TEXCOORD, 4..6 TEXCOORD1..3,
// 7 TANGENT (-1 unknown). Targets: 0 Vertex, 1 Color, 2 Normal,
// 3 TexCoord, 4..11 TexCoord0..7, 12..27 Attr0..15.
//
// Threading: plain data; whoever holds a record owns it.
#include <cstdint>

constexpr int kChannelTargetCount = 28;
constexpr int kChannelSourceCount = 8;

struct VertexChannelBindings
{
  int32_t targets[kChannelTargetCount]; // source feeding each target, -1 none
  uint32_t targetMask = 0;              // bit per bound target
  uint32_t sourceMask = 0;              // bit per used source

  VertexChannelBindings() { Reset(); }
  void Reset();
  // Records source -> target. A source outside 0..7 (-1 is unknown) names
  // no channel to feed and is dropped; target -1 marks the source used only.
  void Add(int32_t source, int32_t target);
  // Copies every bound target of `src` over this record.
  void Merge(const VertexChannelBindings& src);
  bool operator==(const VertexChannelBindings& other) const = default;
};
