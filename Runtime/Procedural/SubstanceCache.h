#pragma once
// The procedural output cache: materials with loading behaviour 4 or 5 keep
// their generated outputs on disk, so that a later run shows them without
// computing. Each material has a folder in the download cache named from
// its hash (each of the 16 bytes in decimal, concatenated) holding one
// "<stored UID>.cache" file per output and the folder's "__info" list.
//
// File: the kit's 16-byte output record (its pixel pointer meaningless on
// disk), the data size N (uint32), then N bytes of pixels, every mip level,
// largest first; native byte order. A file that does not hold exactly the
// size its record describes is deleted and its output computed again.
//
// Threading: the procedural-texture worker; the download cache locks its
// own index.
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "Kits/Procedural/Procedural.h"

struct SubstanceMaterialData;
struct SubstanceOutputInfo;

// True when every output was loaded; the stored UID of each loaded output
// is added to `loaded`, and the loaded outputs go to the system's output
// table to be delivered like computed ones.
bool LoadOutputsFromCache(SubstanceMaterialData& data, std::set<uint32_t>& loaded);
// Writes the outputs of `generated` (texture ID -> kit record) that were
// not loaded; once per load of the material.
void SaveOutputsToCache(SubstanceMaterialData& data, const std::map<int, SubstanceTexture>& generated,
                        const std::set<uint32_t>& loaded);

// The material's folder (created); empty without a download cache.
std::string GetSubstanceCacheFolder(const SubstanceMaterialData& data);
std::string GetSubstanceCacheFolderName(const SubstanceMaterialData& data);
std::string GetOutputCacheFileName(const SubstanceOutputInfo& output);
// Pixel bytes of an output of `width` x `height` with `mipmapCount` levels
// (0 = the full chain) in the output's texture format.
uint32_t GetOutputCacheDataSize(const SubstanceOutputInfo& output, int width, int height, int mipmapCount);
