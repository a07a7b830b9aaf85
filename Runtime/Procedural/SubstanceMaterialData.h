#pragma once
// SubstanceMaterialData: what a procedural material hands to the
// procedural-texture system: the prototype (graph) it instantiates, its
// package and linked binary, its flags and loading behaviour, its inputs
// and one output record per generated texture, and the hash naming its
// cached outputs. The system works on copies of it (snapshots) on its worker
// thread and copies the results back.
// Threading: a record is used by one thread at a time; the package data and
// linked data it points to are reference counted across threads.
// Ownership: holds one reference of its package data and of its linked
// data, dropped by its destructor.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Foundation/Hash/Hash128.h"
#include "Runtime/Procedural/SubstanceInput.h"
#include "Runtime/Procedural/SubstanceOutputInfo.h"
#include "Runtime/Procedural/TextureInput.h"

class SubstanceArchiveData;
struct SubstanceLinkedData;

// Bits of SubstanceMaterialData::m_Flags. The whole word is stored; bit
// 0x20000 is cleared after every transfer, 0x1 and 0x20000 after every read.
enum SubstanceMaterialFlags : uint32_t
{
  kSubstanceOldLoadingBehavior = 0x1,  // before m_LoadingBehavior was stored: set = behaviour 1
  kSubstanceAnimated = 0x4,            // "$time" is updated
  kSubstanceNeedsSetup = 0x8,          // the next rebuild sets the material up (clones)
  kSubstanceConstantSizeAndSeed = 0x20, // "$outputsize" and "$randomseed" linked in as constants
  kSubstanceGenerateAfterLink = 0x40,  // generate although the loading behaviour is 0 or 5
  kSubstanceKeepLinkedBinary = 0x80,   // keep the linked binary in the package
  kSubstanceReloaded = 0x200,
  kSubstanceBroken = 0x800,            // linking, queuing and computing skip the material
  kSubstanceReadable = 0x1000,         // CPU copies of 32-bit outputs are kept
  kSubstanceLinkedPending = 0x8000,    // linked, first results pending
  kSubstanceOutputsCached = 0x10000,
  kSubstanceCacheStale = 0x20000,      // an input changed with loading behaviour 4 or 5
};

// m_LoadingBehavior values the run time tells apart.
constexpr int kSubstanceLoadingNotGenerated = 0;
constexpr int kSubstanceLoadingGenerated = 1;
constexpr int kSubstanceLoadingBakedKeep = 3; // never regenerated in play mode
constexpr int kSubstanceLoadingCached = 4;
constexpr int kSubstanceLoadingNotGeneratedCached = 5;

struct SubstanceMaterialData
{
  SubstanceMaterialData() = default;
  ~SubstanceMaterialData();
  // Copies share the linked data and package data (one more reference
  // each); texture inputs copy their source textures only.
  SubstanceMaterialData(const SubstanceMaterialData& other) { *this = other; }
  SubstanceMaterialData& operator=(const SubstanceMaterialData& other);

  // Each takes a reference of the new data before dropping the old one.
  void SetPackageData(SubstanceArchiveData* data);
  void SetLinkedData(SubstanceLinkedData* data);
  // Frees the fetched image of every texture input.
  void ReleaseTextureInputImages();
  // Each output takes its texture's current info (main thread).
  void RefreshOutputInfos();

  int ownerInstanceID = 0; // the material's instance ID
  SubstanceLinkedData* linkedData = nullptr;
  SubstanceArchiveData* packageData = nullptr;
  std::string m_PrototypeName;
  uint32_t m_Flags = 0; // SubstanceMaterialFlags
  std::vector<SubstanceInput> m_Inputs;
  std::vector<TextureInput> textureInputs;  // one per image input, in input order
  std::vector<SubstanceOutputInfo> outputs; // one per texture of the material, in order
  Hash128 m_Hash;
  int m_LoadingBehavior = kSubstanceLoadingGenerated;
};
