#pragma once
// Lookups of a mesh's blend-shape channels by position, name and name hash
// (the CRC-32 of the name that animation bindings carry).
// Threading: pure reads of the data given.
#include <string>

struct BlendShapeData;

// The channel's name; the empty text for an index out of range.
const std::string& GetChannelName(const BlendShapeData& data, int index);
// The first channel of that name (or name hash); -1 when none.
int GetChannelIndex(const BlendShapeData& data, const std::string& name);
int GetChannelIndexByHash(const BlendShapeData& data, unsigned hash);
