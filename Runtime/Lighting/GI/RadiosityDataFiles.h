#pragma once
// The precomputed GI data files of a scene and their readers. A scene's GI
// folder (the scene file's folder joined with "GI" and the scene's name,
// Data/level3 -> Data/GI/level3) holds one file per kind and hash, below a
// folder of the hash's first two digits: 3f/3f09...c2.vis. The kit's
// platform-specific kinds carry the platform's second extension:
//
//   input workspace "iws.neo", visibility "vis", system core "rsc.neo",
//   albedo workspace "taw", normal texture "rnt", chart index map "ecm",
//   probe-set core "rpc.neo".
//
// The kit's kinds are read by the kit from a KyvexGeoStream; the normal
// texture and chart index map are the engine's own formats:
//   rnt: width, height (4-byte signed), width x height RGBA8 texels;
//   ecm: width, height (4-byte signed), width x height 4-byte signed chart
//        indices, row by row (none when the map is empty).
// Sizes are checked in 64-bit arithmetic against the file before anything
// is allocated: negative sizes and data past the end fail the read.
//
// A file missing from a bundle scene's GI folder (archive:/CAB-x/GI/s) is
// looked for once more in the bundle's "Lightmaps" folder (archive:/CAB-x/
// Lightmaps). Errors are logged with the file's name relative to the GI
// folder: "Failed opening GI file: '%s'.\n" and "Failed reading from:
// '%s'.\n".
//
// Threading: main thread. Ownership: a successful reader hands its object
// to the caller (kit records: the kit's Free*; the engine's two kinds:
// FreeNormalTexture and FreeChartIndexMap).
#include <cstdint>
#include <string>

#include "Kits/GI/Records.h"
#include "Runtime/Foundation/Hash/Hash128.h"

// Width, height and the texels, in one 16-byte-aligned "GI" allocation.
struct RadiosityNormalTexture
{
  int32_t width;
  int32_t height;
  uint8_t* Texels() { return reinterpret_cast<uint8_t*>(this + 1); }
  const uint8_t* Texels() const { return reinterpret_cast<const uint8_t*>(this + 1); }
};

struct ChartIndexMap
{
  int32_t* indices = nullptr; // owned, 16-byte aligned; null for an empty map
  int32_t width = 0;
  int32_t height = 0;
};

// "<2 digits>/<32 digits>.<extension>".
std::string GIFileRelativeName(const Hash128& hash, const char* extension);

bool ReadInputWorkspaceFile(const std::string& folder, const Hash128& hash, kgi::InputWorkspace*& out);
bool ReadVisibilityFile(const std::string& folder, const Hash128& hash, void*& out);
bool ReadAlbedoWorkspaceFile(const std::string& folder, const Hash128& hash, kgi::AlbedoWorkspace*& out);
bool ReadSystemCoreFile(const std::string& folder, const Hash128& hash, kgi::SystemCore*& out);
bool ReadNormalTextureFile(const std::string& folder, const Hash128& hash, RadiosityNormalTexture*& out);
bool ReadChartMapFile(const std::string& folder, const Hash128& hash, ChartIndexMap*& out);
bool ReadProbeSetFile(const std::string& folder, const Hash128& hash, kgi::ProbeSetCore*& out);

void FreeNormalTexture(RadiosityNormalTexture* texture);
void FreeChartIndexMap(ChartIndexMap* map);
