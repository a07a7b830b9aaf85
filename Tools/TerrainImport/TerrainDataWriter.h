#pragma once
// The data builder's `terrain` line: a TerrainData with a generated
// heightmap (TerrainHeightmaps.h), or a deliberately inconsistent one for
// the loader's checks, written through the TerrainData's own transfer.
//
// Single-threaded (the object model's main thread).
#include "Tools/DataBuilder/DataDescription.h"

class TerrainData;

// Fills `data` as the description says; false (with error) for a size that
// is not 16 x 2^L + 1 from 33 to 1025.
bool FillDescribedTerrain(const DescribedTerrain& terrain, TerrainData& data, std::string& error);
// A DescribedTerrainWriter.
bool WriteTerrainData(const DescribedTerrain& terrain, SerializedFileWriter& writer, std::string& error);
