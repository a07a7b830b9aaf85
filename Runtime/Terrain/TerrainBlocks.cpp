// The size checks of the splat, detail and tree blocks, and what a block
// that fails them is left with.
#include <cstdio>
#include <map>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Terrain/TerrainData.h"

bool SplatDatabase::CheckSizes(std::string& problem) const
{
    // Rounds up, since one alphamap covers four layers: 5 layers give (5 + 3) / 4 = 2, and 0
    // layers give 0. Surplus alphamaps pass.
    const uint64_t needed = (uint64_t(splats.size()) + 3) / 4;
    if (alphaTextures.size() >= needed)
        return true;
    char text[128];
    std::snprintf(text, sizeof(text), "%zu layers need %llu alphamaps, %zu stored", splats.size(),
                  static_cast<unsigned long long>(needed), alphaTextures.size());
    problem = text;
    return false;
}

void SplatDatabase::Clear()
{
    // Swapping with an empty temporary gives the storage back as well; clear() would keep the
    // capacity.
    std::vector<SplatPrototype>().swap(splats);
    std::vector<PPtr<Texture2D>>().swap(alphaTextures);
}

bool DetailDatabase::CheckSizes(std::string& problem) const
{
    char text[160];
    const int64_t samplesPerPatch = int64_t(patchSamples) * int64_t(patchSamples);
    // The product is taken in 64 bits, as 65536 x 65536 does not fit an int. The sign tests are
    // needed because a count of -2 squares to 4 and would match four stored patches.
    if (patchCount < 0 || patchSamples < 0 || int64_t(patchCount) * int64_t(patchCount) != int64_t(patches.size()))
    {
        std::snprintf(text, sizeof(text), "%zu patches stored for %d x %d patches of %d samples", patches.size(),
                      patchCount, patchCount, patchSamples);
        problem = text;
        return false;
    }
    for (size_t i = 0; i < patches.size(); ++i)
    {
        const DetailPatch& patch = patches[i];
        // A patch holds one count per layer and sample: 3 layers of 8 x 8 samples need 3 * 64 =
        // 192. The first patch that disagrees is the one reported.
        if (int64_t(patch.layerIndices.size()) * samplesPerPatch != int64_t(patch.numberOfObjects.size()))
        {
            std::snprintf(text, sizeof(text), "patch %zu has %zu counts for %zu layers of %lld samples", i,
                          patch.numberOfObjects.size(), patch.layerIndices.size(),
                          static_cast<long long>(samplesPerPatch));
            problem = text;
            return false;
        }
    }
    return true;
}

void DetailDatabase::Clear()
{
    std::vector<DetailPatch>().swap(patches);
    // Has to go to 0 with the array, or the squared count would no longer match the patches
    // stored.
    patchCount = 0;
}

void TreeDatabase::RemoveTreesWithInvalidPrototypes()
{
    // Keyed by the bad index, so a thousand trees naming prototype 7 log one error.
    std::map<int, bool> invalid;
    const int count = int(prototypes.size());
    size_t kept = 0;
    for (TreeInstance& instance : instances)
    {
        instance.position.x = std::clamp(instance.position.x, 0.0f, 1.0f);
        instance.position.y = std::clamp(instance.position.y, 0.0f, 1.0f);
        instance.position.z = std::clamp(instance.position.z, 0.0f, 1.0f);
        // Compacts in place: `kept` never passes the tree being read, so no unread tree is
        // overwritten and the survivors keep their order.
        if (instance.index < 0 || instance.index >= count)
            invalid[instance.index] = true;
        else
            instances[kept++] = instance;
    }
    instances.resize(kept);
    for (const auto& entry : invalid)
    {
        char text[64];
        std::snprintf(text, sizeof(text), "Tree removed: invalid prototype %d", entry.first);
        ErrorStringObject(text, m_Owner != nullptr ? m_Owner->GetInstanceID() : 0);
    }
}
